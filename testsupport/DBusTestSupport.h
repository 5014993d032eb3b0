#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace TestSupport {

// A D-Bus session bus of the test's own (dbus-daemon --session), stopped when it goes away.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under a name unique to this bus.
    QDBusConnection connect();

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Runs stand-in D-Bus services on a thread of their own, so that the blocking calls a test makes
// from the main thread are answered. Objects are made on that thread's side and deleted there.
class ServiceThread {
public:
    ServiceThread();
    ~ServiceThread();
    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    // Moves a parentless object to the service thread and keeps it until the thread stops.
    template <typename T>
    T *adopt(std::unique_ptr<T> object) {
        T *raw = object.release();
        raw->moveToThread(&m_thread);
        m_objects.append(raw);
        return raw;
    }

private:
    QThread m_thread;
    QList<QObject *> m_objects;
};

} // namespace TestSupport
