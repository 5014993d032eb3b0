#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace Platform {

// Tells the desktop that logging out now would lose something: while held, the session asks the
// user before it ends. The standard one holds the desktop portal's logout inhibitor
// (org.freedesktop.portal.Inhibit); tests hand a FakeLogoutInhibitor.
class LogoutInhibitor {
public:
    virtual ~LogoutInhibitor() = default;
    // Holds the inhibitor with this reason while inhibited is true, else releases it. A new
    // reason while held replaces the old one.
    virtual void setInhibited(bool inhibited, const QString &reason) = 0;

    static std::shared_ptr<LogoutInhibitor> standard();
};

// The portal's inhibitor on a session bus: Inhibit with the logout flag gives a request object,
// whose Close releases it. Calls do not wait: a portal that never answers holds nothing up.
class PortalLogoutInhibitor final : public QObject, public LogoutInhibitor {
    Q_OBJECT
public:
    static constexpr uint logoutFlag = 1;

    // Without a bus, inhibiting does nothing.
    explicit PortalLogoutInhibitor(std::optional<QDBusConnection> bus, QObject *parent = nullptr);
    ~PortalLogoutInhibitor() override;

    void setInhibited(bool inhibited, const QString &reason) override;
    // The request object the portal handed for the inhibitor held now; empty when none is.
    QString heldHandle() const { return m_handle; }

private:
    void update();
    void close(const QString &handle);

    std::optional<QDBusConnection> m_bus;
    bool m_wanted = false;
    QString m_wantedReason;
    QString m_handle;
    QString m_heldReason;
    bool m_asking = false;
};

} // namespace Platform
