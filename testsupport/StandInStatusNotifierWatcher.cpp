/*
 * Records tray item registrations that arrive on the service thread, under a mutex that lets a
 * test read them from its own.
 */
#include "StandInStatusNotifierWatcher.h"

#include <QMutexLocker>

namespace TestSupport {

StandInStatusNotifierWatcher *StandInStatusNotifierWatcher::start(QDBusConnection connection, ServiceThread &services) {
    StandInStatusNotifierWatcher *watcher = services.adopt(std::make_unique<StandInStatusNotifierWatcher>());
    // The object goes up before the service name, so a client that sees the name appear finds the
    // object there.
    if (!connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
        return nullptr;
    return watcher;
}

QStringList StandInStatusNotifierWatcher::registeredItems() const {
    QMutexLocker lock(&m_mutex);
    return m_items;
}

void StandInStatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service) {
    QMutexLocker lock(&m_mutex);
    m_items.append(service);
}

} // namespace TestSupport
