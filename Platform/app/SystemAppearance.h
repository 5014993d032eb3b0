#pragma once

#include "web/PageAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <QPalette>

#include <chrono>
#include <functional>
#include <optional>

namespace Platform {

// Light or dark, as the desktop shows the application. Qt 6.4 has no colour-scheme API, so the
// decision is, in order: a forced value (CORVANE_APPEARANCE=dark or light, or setOverride); the
// desktop portal's org.freedesktop.appearance color-scheme (1 dark, 2 light) where the portal
// answers with a preference; the application palette's window lightness (below 128 is dark),
// looked at again whenever the palette changes; else light. changed() fires once per change of
// the decided value, whatever its source. When the program sets a palette of its own for the
// decided appearance (setApplicationPalette), the palette that counts is the desktop's, under ours.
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

    // Sets the application palette for the decided appearance through the given function: now,
    // before changed() on every change of the decision, and again after anything else replaced
    // it. The desktop's palette under ours keeps deciding where the portal does not. An empty
    // function stops and puts back the palette there was before.
    using PaletteApplier = std::function<void(PageAppearance)>;
    void setApplicationPalette(PaletteApplier applier);

signals:
    void changed(Platform::PageAppearance appearance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onPortalSettingChanged(const QDBusMessage &message);

private:
    void askPortal();
    void disconnectPortal();
    void reevaluate(bool reapply = false);
    void applyPalette();
    void probeDesktopPalette();
    PageAppearance decide() const;

    std::optional<QDBusConnection> m_bus;
    std::chrono::milliseconds m_portalTimeout;
    std::optional<PageAppearance> m_override;
    std::optional<PageAppearance> m_portal;
    PageAppearance m_appearance = PageAppearance::light;
    PaletteApplier m_applier;
    bool m_applying = false;      // our own palette is being set: not the desktop's
    bool m_desktopDark = false;   // the desktop palette's decision while ours covers it
    bool m_probePending = false;
    std::optional<QPalette> m_replaced; // a palette set by someone else, put back on stop
};

} // namespace Platform
