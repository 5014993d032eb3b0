#pragma once

#include "SystemAppearance.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>

// The colour roles and the monospaced face the document panes draw with, resolved at paint time.
namespace DocumentLook {

enum class Role { rail, paper, ink, muted, line, blue };

inline QColor color(Role role) {
    const bool dark = Platform::SystemAppearance::current() == Platform::PageAppearance::dark;
    switch (role) {
    case Role::rail: return QColor(dark ? 0x1B2030 : 0xEAE5DA);
    case Role::paper: return QColor(dark ? 0x272E42 : 0xFCFAF5);
    case Role::ink: return QColor(dark ? 0xF3EFE7 : 0x20283D);
    case Role::muted: return QColor(dark ? 0xB9C1D3 : 0x525D70);
    case Role::line: return QColor(dark ? 0x455067 : 0xD5CFBF);
    case Role::blue: return QColor(dark ? 0xAFBAFF : 0x354BD1);
    }
    return {};
}

inline QFont monoFont(int px) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(px);
    return font;
}

} // namespace DocumentLook
