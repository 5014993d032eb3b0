#pragma once

#include "PageAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <chrono>
#include <optional>

namespace Platform {

// Light or dark, as the desktop shows the application. Qt 6.4 has no colour-scheme API, so the
// decision is, in order: a forced value (CORVANE_APPEARANCE=dark or light, or setOverride); the
// desktop portal's org.freedesktop.appearance color-scheme (1 dark, 2 light) where the portal
// answers with a preference; the application palette's window lightness (below 128 is dark),
// looked at again whenever the palette changes; else light. changed() fires once per change of
// the decided value, whatever its source.
class SystemAppearance : public QObject {
    Q_OBJECT

public:
    // Asks the portal on the given bus; without one (or a disconnected one) only the palette and
    // the overrides count. The portal is asked once now and then followed through its signal.
    explicit SystemAppearance(std::optional<QDBusConnection> bus = std::nullopt,
                              std::chrono::milliseconds portalTimeout = std::chrono::milliseconds(800),
                              QObject *parent = nullptr);

    // The process-wide decision, over the session bus when there is one.
    static SystemAppearance &shared();
    // Shorthand for shared().appearance().
    static PageAppearance current();

    PageAppearance appearance() const { return m_appearance; }
    // The portal's last answer with a preference, if any.
    std::optional<PageAppearance> portalPreference() const { return m_portal; }

    // Test seams: a forced value above every other source, and the bus whose portal is asked
    // (std::nullopt stops asking; the last portal answer is forgotten).
    void setOverride(std::optional<PageAppearance> appearance);
    void setPortalBus(std::optional<QDBusConnection> bus);

signals:
    void changed(Platform::PageAppearance appearance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onPortalSettingChanged(const QDBusMessage &message);

private:
    void askPortal();
    void disconnectPortal();
    void reevaluate();
    PageAppearance decide() const;

    std::optional<QDBusConnection> m_bus;
    std::chrono::milliseconds m_portalTimeout;
    std::optional<PageAppearance> m_override;
    std::optional<PageAppearance> m_portal;
    PageAppearance m_appearance = PageAppearance::light;
};

} // namespace Platform
