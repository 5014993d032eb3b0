#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include <functional>

// One Corvane per user session. The first process owns the name "org.example.Corvane" on the
// session bus and offers Open(paths); a later one hands its files over and ends. Only absolute
// paths from callers of the same user are taken. Without a session bus every process runs alone.
class SingleInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.Corvane")
public:
    static inline const QString serviceName = QStringLiteral("org.example.Corvane");
    static inline const QString objectPath = QStringLiteral("/org/example/Corvane");
    static constexpr int callTimeoutMs = 10000;

    enum class Role { primary, handedOver, alone };

    explicit SingleInstance(QDBusConnection bus, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the name, or hands the paths to the process that has it, with the startup-notification
    // id this process was launched with (DESKTOP_STARTUP_ID; empty when there was none).
    Role claim(const QStringList &absolutePaths, const QString &startupId = {});

    // Paths handed over by a later process (possibly none: it was started without files).
    std::function<void(const QStringList &paths)> onOpen;
    // The launch the later process was started with, told before its paths.
    std::function<void(const QString &startupId)> onLaunch;

public slots:
    Q_SCRIPTABLE void Open(const QStringList &paths);
    Q_SCRIPTABLE void OpenFromLaunch(const QStringList &paths, const QString &startupId);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};
