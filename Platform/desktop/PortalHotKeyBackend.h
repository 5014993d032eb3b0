#pragma once

#include "desktop/GlobalHotKeyBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <map>

namespace Platform {

// System-wide keys through the desktop portal's global shortcuts
// (org.freedesktop.portal.GlobalShortcuts, where the desktop offers them: Plasma, GNOME 48 and
// later, Hyprland), which also work under Wayland. Each registration makes a session of its own
// and binds one shortcut with the key as the preferred trigger; the desktop may ask the user, who
// may choose another trigger or none. The binding's outcome arrives later: a refusal calls the
// lost handler, and either outcome is reported (the trigger the desktop bound, or why none).
// Presses arrive as the portal's Activated signal.
class PortalHotKeyBackend final : public QObject, public GlobalHotKeyBackend {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{800};

    // The description is what the desktop shows for the shortcut ("Open Scratchpad").
    PortalHotKeyBackend(QDBusConnection bus, QString description, QObject *parent = nullptr);
    ~PortalHotKeyBackend() override;

    // Whether a portal on the bus offers global shortcuts (it answers their version in time).
    static bool isOffered(const QDBusConnection &bus, std::chrono::milliseconds timeout = defaultTimeout);
    // The portal's name for a key: "CTRL+SHIFT+m" for Command-Shift-M (command is Ctrl, control
    // the Super key, as the scratchpad's key options map them).
    static QString trigger(std::uint32_t macKeyCode, std::uint32_t carbonModifiers);

    bool installHandler(Handler handler) override;
    std::optional<HotKeyRef> registerHotKey(std::uint32_t macKeyCode, std::uint32_t carbonModifiers,
                                            std::uint32_t signature, std::uint32_t id) override;
    void unregisterHotKey(HotKeyRef ref) override;
    void removeHandler() override;
    void setLostHandler(std::function<void()> lost) override { m_lost = std::move(lost); }
    void setReportHandler(std::function<void(const QString &)> report) override { m_report = std::move(report); }

private slots:
    // Request::Response(u response, a{sv} results) of a call in flight.
    void onResponse(const QDBusMessage &message);
    // Activated(o session, s shortcut id, t timestamp, a{sv} options).
    void onActivated(const QDBusMessage &message);

private:
    struct Binding {
        std::uint32_t signature = 0;
        std::uint32_t id = 0;
        QString trigger;
        QString sessionPath; // once the session exists
        bool bound = false;
    };
    enum class Step { createSession, bindShortcuts };
    struct Pending {
        HotKeyRef ref;
        Step step;
    };

    QString shortcutId(const Binding &binding) const;
    // Calls a portal method whose outcome comes as a Request's Response; false when the call fails.
    bool request(const QString &method, QList<QVariant> arguments, QVariantMap options, HotKeyRef ref, Step step);
    void bind(HotKeyRef ref);
    void fail(HotKeyRef ref, const QString &reason);
    void closeSession(const Binding &binding);

    QDBusConnection m_bus;
    QString m_description;
    Handler m_handler;
    std::function<void()> m_lost;
    std::function<void(const QString &)> m_report;
    bool m_listening = false;
    std::map<HotKeyRef, Binding> m_bindings;
    std::map<QString, Pending> m_requests; // by request path
    HotKeyRef m_nextRef = 1;
    quint64 m_nextToken = 1;
};

} // namespace Platform
