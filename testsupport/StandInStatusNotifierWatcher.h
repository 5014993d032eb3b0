#pragma once

#include "DBusTestSupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The desktop's StatusNotifierItem watcher as a tray host answers it: a host is registered, and
// each item that registers is recorded by the service it names.
class StandInStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // The services of the items registered so far, in order.
    QStringList registeredItems() const;

    // Registers a new stand-in as the watcher on the connection; null when the bus refused.
    static StandInStatusNotifierWatcher *start(QDBusConnection connection, ServiceThread &services);

public slots:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &) {}

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

} // namespace TestSupport
