#include "SystemAppearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace Platform {

PageAppearance SystemAppearance::current() {
    const QByteArray forced = qgetenv("CORVANE_APPEARANCE").trimmed().toLower();
    if (forced == "dark")
        return PageAppearance::dark;
    if (forced == "light")
        return PageAppearance::light;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? PageAppearance::dark
                                                                                : PageAppearance::light;
}

} // namespace Platform
