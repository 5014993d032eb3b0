/*
 * Holds at most one logout inhibitor at the desktop portal, without waiting for the portal's
 * answers. setInhibited() records what is wanted and calls update(), which compares that with what
 * is held and sends a request or a Close where they differ. The answer's handler stores the new
 * handle and calls update() again, so a change made while a request was pending takes effect then.
 */
#include "desktop/LogoutInhibitor.h"

#include "desktop/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace Platform {

namespace {
const QString inhibitInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
} // namespace

std::shared_ptr<LogoutInhibitor> LogoutInhibitor::standard() {
    // A bus that is not connected is passed on as no bus, which makes update() return at once.
    QDBusConnection bus = QDBusConnection::sessionBus();
    return std::make_shared<PortalLogoutInhibitor>(bus.isConnected() ? std::optional<QDBusConnection>(bus)
                                                                     : std::nullopt);
}

PortalLogoutInhibitor::PortalLogoutInhibitor(std::optional<QDBusConnection> bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)) {}

PortalLogoutInhibitor::~PortalLogoutInhibitor() {
    if (!m_handle.isEmpty())
        close(m_handle);
}

void PortalLogoutInhibitor::setInhibited(bool inhibited, const QString &reason) {
    m_wanted = inhibited;
    m_wantedReason = reason;
    update();
}

void PortalLogoutInhibitor::close(const QString &handle) {
    if (m_bus)
        m_bus->asyncCall(QDBusMessage::createMethodCall(DesktopPortal::service, handle, DesktopPortal::requestInterface,
                                                        QStringLiteral("Close")));
}

void PortalLogoutInhibitor::update() {
    // One request at a time; its answer looks at what is wanted then.
    if (!m_bus || m_asking)
        return;
    if (!m_wanted) {
        if (!m_handle.isEmpty())
            close(m_handle);
        m_handle.clear();
        return;
    }
    // This also ends the round started by a successful answer: the handler calls update() again,
    // and matching reasons mean nothing is left to do.
    if (!m_handle.isEmpty() && m_heldReason == m_wantedReason)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path, inhibitInterface,
                                                       QStringLiteral("Inhibit"));
    // m_wantedReason may change before the answer comes, so the handler gets a copy of the reason
    // that was really sent and can notice the difference.
    const QString reason = m_wantedReason;
    call << QString() << logoutFlag << QVariantMap{{QStringLiteral("reason"), reason}};
    m_asking = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, reason](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QDBusObjectPath> reply = *answered;
        if (reply.isValid()) {
            // The new inhibitor holds before the old one goes.
            const QString previous = m_handle;
            m_handle = reply.value().path();
            m_heldReason = reason;
            if (!previous.isEmpty())
                close(previous);
        } else if (m_handle.isEmpty()) {
            // No portal: nothing to hold, and no asking again for the same reason.
            m_wanted = false;
            return;
        }
        update();
    });
}

} // namespace Platform
