/*
 * Drives the hot key manager and its portal backend over a private D-Bus session bus, with a
 * virtual object answering as the desktop portal. A test calls startPortal first, then
 * startManager; the manager's calls reach handleMessage, and the outcome comes back as a Response
 * signal. The manager's result is read from the status and report keys in the settings, which the
 * tests poll because the answers arrive asynchronously. Activated signals sent from the portal's
 * connection then stand for key presses and are counted in m_opened.
 */
#include "DBusTestSupport.h"
#include "TestSupport.h"
#include "app/ScratchpadHotKeyManager.h"
#include "appearance/SpacedText.h"
#include "desktop/PortalHotKeyBackend.h"
#include "foundation/UserDefaults.h"
#include "settings/HotKeyStatusRow.h"
#include "settings/ScratchpadHotKeyOption.h"
#include "settings/ScratchpadSettingsView.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QMutex>
#include <QTimer>

#include <atomic>

namespace {

using TestSupport::waitUntil;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// One entry of the BindShortcuts list, a D-Bus structure of a string and a property map, (sa{sv}).
struct StandInShortcut {
    QString id;
    QVariantMap properties;
};

// The order of the fields fixes the wire signature. Without beginStructure and endStructure they
// would go out as two loose values instead of one entry.
QDBusArgument &operator<<(QDBusArgument &argument, const StandInShortcut &shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Must read the fields in the order in which operator<< writes them.
const QDBusArgument &operator>>(const QDBusArgument &argument, StandInShortcut &shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// closes before it and opens again after it.
Q_DECLARE_METATYPE(StandInShortcut)

namespace {

// A stand-in for the desktop portal's global shortcuts, as xdg-desktop-portal answers them: each
// call returns its Request handle at once and the outcome follows as that Request's Response. It
// binds what it is asked to bind, describing the preferred trigger, unless told to refuse.
class StandInShortcutsPortal : public QDBusVirtualObject {
    Q_OBJECT

public:
    // The step that fails: failSession answers CreateSession with a D-Bus error, while cancelBind
    // and denyBind let the session open and fail the later bind with response code 1 or 2.
    enum class Refusal { none, cancelBind, denyBind, failSession };
    // Atomic because the test changes it between cases while the portal object may be handling
    // calls on the service thread.
    std::atomic<Refusal> refusal{Refusal::none};

    // One requested shortcut. It is recorded before the refusal is looked at, so a refused bind is
    // listed too.
    struct Bound {
        QString session, id, description, preferredTrigger;
    };
    // Returns a copy taken under the lock, so the caller can index it while further binds are
    // appended.
    QList<Bound> bound() const {
        QMutexLocker lock(&m_mutex);
        return m_bound;
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        const QList<QVariant> args = message.arguments();
        QDBusConnection bus = connection;
        // Answers a property read with version 1, whichever property is named. The value is
        // wrapped in QDBusVariant because Properties.Get returns a variant.
        if (message.member() == QLatin1String("Get") && args.value(0) == QLatin1String("org.freedesktop.portal.GlobalShortcuts")) {
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (message.interface() != QLatin1String("org.freedesktop.portal.GlobalShortcuts"))
            return false;
        // Request and session paths contain the caller's unique name without its colon and with
        // dots replaced: ":1.42" becomes "1_42". With its own token added, a caller can work out
        // the path before the reply arrives.
        const QString sender = message.service().mid(1).replace(u'.', u'_');
        // The options map is the last argument of both calls handled below. With no arguments the
        // index is -1, for which value() gives an invalid variant and so an empty map.
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(args.size() - 1));
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        if (message.member() == QLatin1String("CreateSession")) {
            // The refusal comes as the reply itself, so no Request handle is returned and no
            // Response follows.
            if (refusal == Refusal::failSession) {
                bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                                                  QStringLiteral("not allowed")));
                return true;
            }
            // The path differs between two sessions of one caller only if the caller sends a
            // different session_handle_token each time.
            const QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                        .arg(sender, options.value(QStringLiteral("session_handle_token")).toString());
            reply(bus, message, handle, 0, {{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (message.member() != QLatin1String("BindShortcuts") || args.size() != 4)
            return false;
        const QString session = qvariant_cast<QDBusObjectPath>(args[0]).path();
        QList<StandInShortcut> shortcuts;
        // QtDBus hands over an array of custom structures still marshalled, so it is streamed out
        // here through operator>>.
        args[1].value<QDBusArgument>() >> shortcuts;
        QList<StandInShortcut> answered;
        for (const StandInShortcut &s : std::as_const(shortcuts)) {
            const QString trigger = s.properties.value(QStringLiteral("preferred_trigger")).toString();
            {
                // The lock covers the append alone and is released before anything is sent.
                QMutexLocker lock(&m_mutex);
                m_bound.append({session, s.id, s.properties.value(QStringLiteral("description")).toString(), trigger});
            }
            // The description names the trigger actually asked for: "LOGO+ALT+m" is answered as
            // "Press LOGO+ALT+m", which the test then looks for in the report.
            answered.append({s.id, {{QStringLiteral("description"), s.properties.value(QStringLiteral("description"))},
                                    {QStringLiteral("trigger_description"), QStringLiteral("Press ") + trigger}}});
        }
        // Read once, so the test for success and the choice of code agree even if the test changes
        // refusal meanwhile.
        const Refusal r = refusal;
        if (r == Refusal::none)
            reply(bus, message, handle, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(answered)}});
        else
            reply(bus, message, handle, r == Refusal::cancelBind ? 1 : 2, {});
        return true;
    }

private:
    // The handle now; the Response after the reply, as the portal sends it.
    void reply(QDBusConnection bus, const QDBusMessage &call, const QString &handle, uint code,
               const QVariantMap &results) {
        bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        // The zero timer fires only after control returns to the event loop. The lambda holds
        // copies because the caller's arguments are gone by then, and with this as context it is
        // dropped if the portal is destroyed first.
        QTimer::singleShot(0, this, [bus, handle, code, results]() mutable {
            // The signal is emitted from the Request's own path, which is how the caller tells its
            // answer from those to other requests.
            QDBusMessage response =
                QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << results;
            bus.send(response);
        });
    }

    mutable QMutex m_mutex;
    QList<Bound> m_bound;
};

// The members are destroyed in reverse order, so the settings and connections go first, then the
// service thread, and the bus last.
class PortalHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        qDBusRegisterMetaType<StandInShortcut>();
        // The list needs its own registration; knowing the element type alone does not let QtDBus
        // marshal the array.
        qDBusRegisterMetaType<QList<StandInShortcut>>();
        ASSERT_TRUE(m_bus.isRunning());
        // Registered defaults are fallbacks: a value stored by a test takes precedence over them.
        m_defaults.registerDefaults({{ScratchpadHotKeyOptions::enabledKey, true},
                                     {ScratchpadHotKeyOptions::hotKeyKey, QStringLiteral("commandShiftM")}});
        m_client = m_bus.connect();
    }
    // Sets the refusal before the portal can be called, and registers the object before the name,
    // so a client that sees the name also finds the object. The returned pointer is not owning;
    // m_services holds the portal.
    StandInShortcutsPortal *startPortal(StandInShortcutsPortal::Refusal refusal) {
        auto portal = std::make_unique<StandInShortcutsPortal>();
        portal->refusal = refusal;
        m_serviceBus = m_bus.connect();
        StandInShortcutsPortal *raw = m_services.adopt(std::move(portal));
        EXPECT_TRUE(m_serviceBus->registerVirtualObject(portalPath, raw));
        EXPECT_TRUE(m_serviceBus->registerService(portalService));
        return raw;
    }
    // Returns a manager that is already started. Its binding may still be under way, so callers
    // wait for a settings key before checking the result.
    std::unique_ptr<ScratchpadHotKeyManager> startManager() {
        auto manager = std::make_unique<ScratchpadHotKeyManager>(
            m_defaults, std::make_shared<Platform::PortalHotKeyBackend>(*m_client, QStringLiteral("Open Scratchpad")),
            [this] { ++m_opened; });
        manager->start();
        return manager;
    }
    // Needs startPortal to have run, since the signal goes out on m_serviceBus. The arguments are
    // session, shortcut id, timestamp and options, in the types the portal's Activated signal has.
    void activate(const QString &session, const QString &id) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                                         QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        ASSERT_TRUE(m_serviceBus->send(signal));
    }
    // A key with no value reads as empty, which lets the tests wait for the report to appear.
    QString stored(const QString &key) const { return m_defaults.stringForKey(key).value_or(QString()); }

    TestSupport::PrivateSessionBus m_bus;
    TestSupport::ServiceThread m_services;
    std::optional<QDBusConnection> m_serviceBus, m_client;
    TestSupport::ScratchDir m_dir;
    Platform::UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    int m_opened = 0;
};

TEST_F(PortalHotKeyTest, BindsTheChosenKeyAndItsActivationOpensTheScratchpad) {
    EXPECT_FALSE(Platform::PortalHotKeyBackend::isOffered(*m_client)) << "no portal on the bus yet";
    StandInShortcutsPortal *portal = startPortal(StandInShortcutsPortal::Refusal::none);
    ASSERT_TRUE(Platform::PortalHotKeyBackend::isOffered(*m_client));
    // Differs from the registered default, so a backend that ignored the setting would ask for
    // CTRL+SHIFT+m and fail below.
    m_defaults.setValue(ScratchpadHotKeyOptions::hotKeyKey, QStringLiteral("controlOptionM"));
    auto manager = startManager();
    ASSERT_TRUE(waitUntil([&] { return !stored(ScratchpadHotKeyOptions::reportKey).isEmpty(); }));
    ASSERT_EQ(portal->bound().size(), 1);
    const auto first = portal->bound()[0];
    EXPECT_EQ(first.preferredTrigger, "LOGO+ALT+m");
    EXPECT_EQ(first.description, "Open Scratchpad");
    EXPECT_EQ(stored(ScratchpadHotKeyOptions::statusKey), "registered");
    EXPECT_EQ(stored(ScratchpadHotKeyOptions::reportKey), "Bound by the desktop to Press LOGO+ALT+m.");

    // A press of another shortcut, or of this one in another session, opens nothing; this one does.
    activate(first.session, QStringLiteral("other"));
    activate(first.session + QStringLiteral("x"), first.id);
    // Sent last on the same connection, so the two stray presses arrive before it. Once it has
    // been counted they have been delivered too, and a total of 1 shows that they opened nothing.
    activate(first.session, first.id);
    ASSERT_TRUE(waitUntil([&] { return m_opened > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_opened, 1);

    // Another choice binds again, in a new session; the old session's presses open nothing.
    m_defaults.setValue(ScratchpadHotKeyOptions::hotKeyKey, QStringLiteral("commandShiftM"));
    // The portal records the second bind before its Response reaches the manager, so the count
    // alone is too early. "SHIFT" is in the new trigger but not in LOGO+ALT+m, so it marks the new
    // report.
    ASSERT_TRUE(waitUntil([&] { return portal->bound().size() == 2 && stored(ScratchpadHotKeyOptions::reportKey).contains("SHIFT"); }));
    const auto second = portal->bound()[1];
    EXPECT_EQ(second.preferredTrigger, "CTRL+SHIFT+m");
    EXPECT_NE(second.session, first.session);
    activate(first.session, first.id);
    activate(second.session, second.id);
    ASSERT_TRUE(waitUntil([&] { return m_opened > 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_opened, 2);
}

TEST_F(PortalHotKeyTest, ARefusalShowsUnavailableWithTheReason) {
    using Refusal = StandInShortcutsPortal::Refusal;
    struct Case {
        const char *name;
        Refusal refusal;
        QString reason;
    };
    // The last reason ends in the error message the portal sent, "not allowed"; the other two
    // follow from response codes 1 and 2.
    const Case cases[] = {
        {"dialog cancelled", Refusal::cancelBind, "The shortcut was not confirmed on the desktop."},
        {"binding denied", Refusal::denyBind, "The desktop did not bind the shortcut."},
        {"no session", Refusal::failSession, "The desktop portal refused the shortcut: not allowed"},
    };
    StandInShortcutsPortal *portal = startPortal(Refusal::none);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        portal->refusal = c.refusal;
        // Without this the wait below would end at once on the "unavailable" left by the previous
        // case.
        m_defaults.removeObject(ScratchpadHotKeyOptions::statusKey);
        // Built before the manager starts, so the pane has to pick up the refusal as a change
        // rather than read it on construction.
        ScratchpadSettingsView pane(QStringLiteral("03"), m_defaults);
        auto manager = startManager();
        ASSERT_TRUE(waitUntil([&] { return stored(ScratchpadHotKeyOptions::statusKey) == "unavailable"; }));
        EXPECT_EQ(stored(ScratchpadHotKeyOptions::reportKey), c.reason);
        EXPECT_FALSE(manager->isRegistered());
        QCoreApplication::processEvents(); // the pane follows the settings
        auto *row = pane.findChild<HotKeyStatusRow *>(QStringLiteral("hotKeyStatusRow"));
        auto *report = pane.findChild<SpacedText *>(QStringLiteral("hotKeyReport"));
        ASSERT_TRUE(row && report);
        EXPECT_EQ(row->text(), "Unavailable");
        EXPECT_EQ(report->text(), c.reason);
        // The pane is never shown, so isVisible() would be false here; isVisibleTo asks whether
        // the report would appear with it.
        EXPECT_TRUE(report->isVisibleTo(&pane));
        // The look, for a person to compare with the design.
        if (const QString shots = qEnvironmentVariable("CORVANE_TEST_SHOTS"); !shots.isEmpty() && c.refusal == Refusal::denyBind) {
            // save() does not create missing directories.
            QDir().mkpath(shots);
            pane.resize(560, 520);
            pane.grab().save(shots + QStringLiteral("/scratchpad-portal-refused.png"));
        }
    }
}

} // namespace

#include "PortalHotKeyTests.moc"
