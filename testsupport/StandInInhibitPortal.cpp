/*
 * Serves the portal's Inhibit calls on a private test bus and keeps a record of them. D-Bus calls
 * run on the service thread while a test reads inhibitors() from its own, so the list is shared
 * under a mutex.
 */
#include "StandInInhibitPortal.h"

#include <QMutexLocker>

namespace TestSupport {

StandInInhibitPortal *StandInInhibitPortal::start(PrivateSessionBus &bus, ServiceThread &services) {
    QDBusConnection connection = bus.connect();
    StandInInhibitPortal *portal = services.adopt(std::make_unique<StandInInhibitPortal>());
    if (!connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                   QDBusConnection::ExportAllSlots) ||
        !connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return nullptr;
    return portal;
}

QList<StandInInhibitPortal::Inhibitor> StandInInhibitPortal::inhibitors() const {
    QMutexLocker lock(&m_mutex);
    return m_inhibitors;
}

void StandInInhibitPortal::markClosed(const QString &handle) {
    QMutexLocker lock(&m_mutex);
    // The entry is flagged, not removed: handles are numbered by list size, so removal could hand
    // out a number twice.
    for (Inhibitor &inhibitor : m_inhibitors) {
        if (inhibitor.handle == handle)
            inhibitor.closed = true;
    }
}

QDBusObjectPath StandInInhibitPortal::Inhibit(const QString &, uint flags, const QVariantMap &options) {
    QString handle;
    {
        QMutexLocker lock(&m_mutex);
        handle = QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t%1").arg(m_inhibitors.size());
        m_inhibitors.append({flags, options.value(QStringLiteral("reason")).toString(), handle, false});
    }
    // Registered before the reply, so the caller can Close the handle at once. The portal, as
    // parent, owns the request.
    connection().registerObject(handle, new StandInRequest(this, handle), QDBusConnection::ExportAllSlots);
    return QDBusObjectPath(handle);
}


} // namespace TestSupport
