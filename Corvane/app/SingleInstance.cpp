/*
 * Lets one process per session bus own the service name and sends later starts' files to it.
 * claim() either takes the name or calls OpenFromLaunch on the owner, which checks the sender and
 * the paths before running its callbacks. Whatever goes wrong with the bus ends in the role alone,
 * so the program still runs.
 */
#include "app/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>

#include <unistd.h>

SingleInstance::SingleInstance(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    if (m_registered) {
        m_bus.unregisterObject(objectPath);
        m_bus.unregisterService(serviceName);
    }
}

SingleInstance::Role SingleInstance::claim(const QStringList &absolutePaths, const QString &startupId) {
    if (!m_bus.isConnected())
        return Role::alone;
    // Exported before the name is claimed, so a later start that finds the name also finds the
    // object behind it.
    if (!m_bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return Role::alone;
    QDBusConnectionInterface *bus = m_bus.interface();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus ? bus->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                   QDBusConnectionInterface::DontAllowReplacement)
            : QDBusReply<QDBusConnectionInterface::RegisterServiceReply>();
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Role::primary;
    }
    // Another process has the name or the request failed, so this object is withdrawn before the
    // call goes out.
    m_bus.unregisterObject(objectPath);
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("OpenFromLaunch"));
    call << absolutePaths << startupId;
    // Blocks this start until the owner replies or callTimeoutMs runs out.
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, callTimeoutMs);
    // A running instance that does not answer leaves this one to run alone.
    return answer.type() == QDBusMessage::ReplyMessage ? Role::handedOver : Role::alone;
}

void SingleInstance::Open(const QStringList &paths) {
    OpenFromLaunch(paths, QString());
}

void SingleInstance::OpenFromLaunch(const QStringList &paths, const QString &startupId) {
    // Direct calls from within the process have no sender and skip this check.
    if (calledFromDBus()) {
        // The session bus is the user's, but a bus opened to others must not open our windows.
        QDBusConnectionInterface *bus = connection().interface();
        const QDBusReply<uint> uid = bus ? bus->serviceUid(message().service()) : QDBusReply<uint>();
        if (!uid.isValid() || uid.value() != uint(::getuid())) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Files are taken only from the same user."));
            return;
        }
    }
    QStringList accepted;
    for (const QString &path : paths) {
        // A relative path is dropped because it would be resolved against this process's
        // directory, not the sender's. "/a/../b.md" is accepted as "/b.md".
        if (QDir::isAbsolutePath(path) && !path.contains(QChar(0)))
            accepted.append(QDir::cleanPath(path));
    }
    // The startup id is delivered before the files, and both callbacks run even when no path was
    // accepted, so a start without files is noticed too.
    if (onLaunch)
        onLaunch(startupId);
    if (onOpen)
        onOpen(accepted);
}
