#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QApplication>
#include <QFont>

namespace DocumentLook {

// The interface's own face at a pixel size and weight (the chrome's "system N pt").
inline QFont systemFont(int px, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    font.setPixelSize(px);
    font.setWeight(weight);
    return font;
}

} // namespace DocumentLook
