/*
 * Registers system-wide shortcuts through the desktop portal, in two asynchronous steps.
 * Registering a key stores a binding and asks for a session; the Response to that stores the
 * session path and starts a second request, whose Response marks the binding as bound. From then
 * on Activated signals are matched against the bindings and passed to the handler. m_bindings
 * holds the registrations, and m_requests links the path of each awaited Response to its binding
 * and step. A failure after registration has returned removes the binding and calls the report and
 * lost handlers.
 */
#include "desktop/PortalHotKeyBackend.h"

#include "desktop/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QStringList>

namespace Platform {

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

} // namespace

// One shortcut as the portal takes and returns them: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// The order of the fields is the wire format, so the reading operator below has to mirror it.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace Platform

// Qt requires this macro outside any namespace, and it has to come before the type is first stored
// in a QVariant.
Q_DECLARE_METATYPE(Platform::PortalShortcut)

namespace Platform {

PortalHotKeyBackend::PortalHotKeyBackend(QDBusConnection bus, QString description, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_description(std::move(description)) {
    // The shortcuts travel as a list inside a QVariant, and QtDBus can only marshal types
    // registered with it, so both the struct and its list are needed.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalHotKeyBackend::~PortalHotKeyBackend() {
    for (const auto &[ref, binding] : m_bindings)
        closeSession(binding);
}

// Probes for the interface by reading its version property: any normal reply means it is there, an
// error or a timeout that it is not. Unlike the portal requests below, this call blocks its
// caller, for up to the timeout.
bool PortalHotKeyBackend::isOffered(const QDBusConnection &bus, std::chrono::milliseconds timeout) {
    if (!bus.isConnected())
        return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, int(timeout.count()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Writes the Carbon modifiers as a portal trigger, with command becoming CTRL and control becoming
// LOGO. Key code 46 with 0x300 (command and shift) gives "CTRL+SHIFT+m".
QString PortalHotKeyBackend::trigger(std::uint32_t macKeyCode, std::uint32_t carbonModifiers) {
    QStringList parts;
    if (carbonModifiers & 0x100)
        parts << QStringLiteral("CTRL");
    if (carbonModifiers & 0x1000)
        parts << QStringLiteral("LOGO");
    if (carbonModifiers & 0x800)
        parts << QStringLiteral("ALT");
    if (carbonModifiers & 0x200)
        parts << QStringLiteral("SHIFT");
    // The scratchpad's options all use the M key (46); any other code has no name here.
    parts << (macKeyCode == 46 ? QStringLiteral("m") : QString());
    return parts.join(u'+');
}

bool PortalHotKeyBackend::installHandler(Handler handler) {
    // The signal is connected once; installing again while listening only replaces the handler.
    if (!m_listening) {
        m_listening = m_bus.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface,
                                    QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
        if (!m_listening) {
            if (m_report)
                m_report(tr("The desktop portal's global shortcuts cannot be reached."));
            return false;
        }
    }
    m_handler = std::move(handler);
    return true;
}

// Stops the delivery of key presses but leaves the bindings and their portal sessions in place;
// those end through unregisterHotKey() or the destructor.
void PortalHotKeyBackend::removeHandler() {
    if (m_listening)
        m_bus.disconnect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface, QStringLiteral("Activated"),
                         this, SLOT(onActivated(QDBusMessage)));
    m_listening = false;
    m_handler = nullptr;
}

std::optional<GlobalHotKeyBackend::HotKeyRef> PortalHotKeyBackend::registerHotKey(std::uint32_t macKeyCode,
                                                                                  std::uint32_t carbonModifiers,
                                                                                  std::uint32_t signature,
                                                                                  std::uint32_t id) {
    const HotKeyRef ref = m_nextRef++;
    // Stored before the request goes out, because the answers look the binding up by its ref. It
    // starts without a session path and unbound.
    m_bindings[ref] = Binding{signature, id, trigger(macKeyCode, carbonModifiers), QString(), false};
    const QString sessionToken = QStringLiteral("corvane_session%1").arg(m_nextToken++);
    if (!request(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), sessionToken}}, ref,
                 Step::createSession)) {
        m_bindings.erase(ref);
        return std::nullopt;
    }
    // A returned ref means only that a session was asked for. Whether the key is bound turns out
    // later, and a refusal then arrives through the lost handler.
    return ref;
}

void PortalHotKeyBackend::unregisterHotKey(HotKeyRef ref) {
    const auto found = m_bindings.find(ref);
    if (found == m_bindings.end())
        return;
    closeSession(found->second);
    m_bindings.erase(found);
    // With its entry gone, a Response that still arrives for this key is ignored by onResponse().
    std::erase_if(m_requests, [ref](const auto &entry) { return entry.second.ref == ref; });
}

QString PortalHotKeyBackend::shortcutId(const Binding &binding) const {
    // The signature is written as eight hex digits and the id in decimal: signature 0x1f with id 2
    // gives "hotkey-0000001f-2".
    return QStringLiteral("hotkey-%1-%2").arg(binding.signature, 8, 16, QLatin1Char('0')).arg(binding.id);
}

// Sends one portal call and notes which step its Response will complete. False means the Response
// signal could not be connected and nothing was sent; an error from the portal itself comes later,
// through fail().
bool PortalHotKeyBackend::request(const QString &method, QList<QVariant> arguments, QVariantMap options,
                                  HotKeyRef ref, Step step) {
    // The Response may come before the call's reply: listen on the path the portal will use
    // (/org/freedesktop/portal/desktop/request/<sender>/<token>) before calling.
    const QString token = QStringLiteral("corvane%1").arg(m_nextToken++);
    options.insert(QStringLiteral("handle_token"), token);
    // The portal's form of the sender drops the leading colon and replaces dots: ":1.42" becomes
    // "1_42".
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString expected = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    const auto listen = [this](const QString &path) {
        return m_bus.connect(QString(), path, DesktopPortal::requestInterface, QStringLiteral("Response"), this,
                             SLOT(onResponse(QDBusMessage)));
    };
    if (!listen(expected))
        return false;
    // Entered before the call as well, so that an early Response finds its step.
    m_requests[expected] = {ref, step};

    QDBusMessage call =
        QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path, shortcutsInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, expected, ref, listen] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            m_requests.erase(expected);
            if (m_bindings.count(ref))
                fail(ref, tr("The desktop portal refused the shortcut: %1").arg(reply.error().message()));
            return;
        }
        // An older portal may answer on a path of its own choosing.
        const QString actual = reply.value().path();
        if (actual != expected) {
            // The entry is missing when the Response was already handled or the key was
            // unregistered; there is nothing to move then.
            if (const auto pending = m_requests.find(expected); pending != m_requests.end()) {
                m_requests[actual] = pending->second;
                m_requests.erase(pending);
                listen(actual);
            }
        }
    });
    return true;
}

// Takes the Response of both steps. The path of the message tells which request it answers, and a
// path without an entry is ignored.
void PortalHotKeyBackend::onResponse(const QDBusMessage &message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const uint response = arguments[0].toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments[1]);
    const auto found = m_requests.find(message.path());
    if (found == m_requests.end())
        return;
    // Copied and erased before going on, since a request is answered once and bind() and fail()
    // below change m_requests themselves.
    const Pending pending = found->second;
    m_requests.erase(found);
    m_bus.disconnect(QString(), message.path(), DesktopPortal::requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    const auto binding = m_bindings.find(pending.ref);
    if (binding == m_bindings.end())
        return; // unregistered meanwhile
    // Only 0 is success; 1 means that the user cancelled, so it gets a message of its own.
    if (response != 0) {
        fail(pending.ref, response == 1 ? tr("The shortcut was not confirmed on the desktop.")
                                        : tr("The desktop did not bind the shortcut."));
        return;
    }
    if (pending.step == Step::createSession) {
        // The session handle is accepted as a string or as an object path; the second reading is
        // tried when the first gives nothing.
        binding->second.sessionPath = results.value(QStringLiteral("session_handle")).toString();
        if (binding->second.sessionPath.isEmpty()) {
            const QVariant handle = results.value(QStringLiteral("session_handle"));
            binding->second.sessionPath = qvariant_cast<QDBusObjectPath>(handle).path();
        }
        if (binding->second.sessionPath.isEmpty()) {
            fail(pending.ref, tr("The desktop portal made no shortcut session."));
            return;
        }
        bind(pending.ref);
        return;
    }
    QList<PortalShortcut> shortcuts;
    const QVariant listed = results.value(QStringLiteral("shortcuts"));
    // QtDBus leaves a nested array of structures undecoded in a QDBusArgument, which is unpacked
    // here with the operator defined above.
    if (listed.canConvert<QDBusArgument>())
        listed.value<QDBusArgument>() >> shortcuts;
    const QString wanted = shortcutId(binding->second);
    // A successful Response is not enough: the key counts as bound only if the returned list names
    // it. Otherwise the loop runs out and the registration fails.
    for (const PortalShortcut &shortcut : std::as_const(shortcuts)) {
        if (shortcut.id != wanted)
            continue;
        binding->second.bound = true;
        const QString description = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        if (m_report)
            m_report(description.isEmpty() ? tr("Bound by the desktop.") : tr("Bound by the desktop to %1.").arg(description));
        return;
    }
    fail(pending.ref, tr("The desktop did not bind the shortcut."));
}

// The second step, started once the session path is known. The ref must still be registered, as
// at() throws otherwise.
void PortalHotKeyBackend::bind(HotKeyRef ref) {
    const Binding &binding = m_bindings.at(ref);
    QVariantMap properties{{QStringLiteral("description"), m_description}};
    // The trigger is only a preference. The desktop may bind another key, which is why the report
    // uses the description it sends back.
    if (!binding.trigger.isEmpty())
        properties.insert(QStringLiteral("preferred_trigger"), binding.trigger);
    const QList<PortalShortcut> shortcuts{{shortcutId(binding), properties}};
    // fail() erases the binding that the reference above points to, so nothing may use it after
    // this call.
    if (!request(QStringLiteral("BindShortcuts"),
                 {QVariant::fromValue(QDBusObjectPath(binding.sessionPath)), QVariant::fromValue(shortcuts), QString()},
                 {}, ref, Step::bindShortcuts))
        fail(ref, tr("The desktop portal's global shortcuts cannot be reached."));
}

// Drops a registration that could not be completed. The binding goes before the handlers are
// called, so they find it already gone, and the check at the top keeps one ref from being reported
// twice.
void PortalHotKeyBackend::fail(HotKeyRef ref, const QString &reason) {
    if (!m_bindings.count(ref))
        return;
    unregisterHotKey(ref);
    if (m_report)
        m_report(reason);
    if (m_lost)
        m_lost();
}

void PortalHotKeyBackend::closeSession(const Binding &binding) {
    // Until the session's Response has arrived there is no path to send Close to.
    if (binding.sessionPath.isEmpty())
        return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(DesktopPortal::service, binding.sessionPath, sessionInterface,
                                                   QStringLiteral("Close")));
}

void PortalHotKeyBackend::onActivated(const QDBusMessage &message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString session = qvariant_cast<QDBusObjectPath>(arguments[0]).path();
    const QString pressed = arguments[1].toString();
    for (const auto &[ref, binding] : m_bindings) {
        // The id alone is not enough, because two registrations with the same signature and id
        // share it; the session path tells them apart.
        if (binding.bound && binding.sessionPath == session && shortcutId(binding) == pressed) {
            if (m_handler)
                m_handler(binding.signature, binding.id);
            // Leaving at once matters: the handler may unregister keys, and erasing this binding
            // would invalidate the loop's iterator.
            return;
        }
    }
}

} // namespace Platform
