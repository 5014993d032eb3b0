#pragma once

#include <QString>

namespace Platform {

// Where the desktop portal (xdg-desktop-portal) answers on the session bus, and the interface of
// the request objects its calls hand back.
class DesktopPortal {
public:
    DesktopPortal() = delete;

    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
};

} // namespace Platform
