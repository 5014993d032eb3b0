/*
 * Starts a dbus-daemon child process for a test and keeps the address it prints, which later
 * connections use. Service objects live on a separate thread, so they can answer while the test's
 * thread blocks.
 */
#include "DBusTestSupport.h"

#include "TestSupport.h"

#include <QDBusError>
#include <QMetaObject>

namespace TestSupport {

PrivateSessionBus::PrivateSessionBus() {
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000)) {
        ADD_FAILURE() << "could not start dbus-daemon";
        return;
    }
    EXPECT_TRUE(waitUntil([this] { return m_daemon.canReadLine(); }, std::chrono::seconds(10)))
        << "dbus-daemon printed no address";
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QDBusConnection PrivateSessionBus::connect() {
    // Connection names are shared by the whole process, so the counter is static and runs on
    // across buses.
    static int serial = 0;
    const QString name = QStringLiteral("corvane-test-bus-%1").arg(++serial);
    m_connections.append(name);
    QDBusConnection connection = QDBusConnection::connectToBus(m_address, name);
    EXPECT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
    return connection;
}

ServiceThread::ServiceThread() {
    m_thread.setObjectName(QStringLiteral("stand-in services"));
    m_thread.start();
}

ServiceThread::~ServiceThread() {
    // Each object is deleted in its own thread while that event loop still runs. Quitting first
    // would leave the blocking call waiting forever, as would destroying this from the service
    // thread itself.
    for (QObject *object : std::as_const(m_objects))
        QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

} // namespace TestSupport
