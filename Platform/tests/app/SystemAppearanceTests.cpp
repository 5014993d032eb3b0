#include "DBusTestSupport.h"
#include "TestSupport.h"
#include "app/SystemAppearance.h"

#include <QApplication>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QPalette>
#include <QSignalSpy>

#include <atomic>

namespace {

using Platform::PageAppearance;
using Platform::SystemAppearance;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A stand-in for the desktop portal's settings interface, as xdg-desktop-portal answers it:
// Read() returns the value wrapped in a second variant; unknown settings are an error.
class StandInPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // answer replies with the scheme, error refuses the read, and silent leaves the call open so
    // that the caller's own time limit has to end it.
    enum class Mode { answer, error, silent };
    // The fields are atomic because the test sets and reads them while the slot may run in the
    // thread the object was handed to.
    std::atomic<Mode> mode{Mode::answer};
    // As the cases below use it: 0 is no preference, 1 prefers dark, 2 prefers light.
    std::atomic<uint> scheme{0};
    std::atomic<int> reads{0};

public slots:
    // Counts before looking at the mode, so refused and unanswered reads show up in `reads` too.
    QDBusVariant Read(const QString &nameSpace, const QString &key) {
        ++reads;
        // Without the delayed reply Qt would send the empty return value as an answer, and the
        // caller's time limit would not be tested.
        if (mode == Mode::silent) {
            setDelayedReply(true); // never answered
            return {};
        }
        // sendErrorReply() replaces the normal reply, so the empty variant returned after it is
        // not sent.
        if (mode == Mode::error || nameSpace != "org.freedesktop.appearance" || key != "color-scheme") {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        // uint() loads the atomic so that the inner variant holds a plain unsigned number. With
        // scheme 1 the caller has to unwrap two variants to reach the 1.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(scheme))));
    }
};

// Counts the portal's change signals as one connection delivers them; the appearance under test
// listens on the same connection, so it has seen every signal counted here.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    std::atomic<int> received{0};

public slots:
    // Takes no arguments, which Qt allows for a slot, so a signal counts whatever setting it
    // names.
    void count() { ++received; }
};

// Changes one role of a copy of the current palette. The events are processed before returning, so
// callers can check the reaction at once.
void setWindowColor(const QColor &color) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, color);
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

// Far apart in brightness, 239 and 42 of 255, so neither is a borderline case for a light or dark
// decision.
const QColor lightWindow(0xEF, 0xEF, 0xEF);
const QColor darkWindow(0x2A, 0x2A, 0x2A);

class SystemAppearancePortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedPalette = QApplication::palette();
        m_savedEnvironment = qgetenv("CORVANE_APPEARANCE");
        // A value set in the shell that starts the tests must not reach the code under test.
        qunsetenv("CORVANE_APPEARANCE");
        // The saves come first because TearDown() runs even when this assertion fails.
        ASSERT_TRUE(m_bus.isRunning());
    }
    void TearDown() override {
        QApplication::setPalette(m_savedPalette);
        // A null array means the variable was not set before, so it stays unset.
        if (!m_savedEnvironment.isNull())
            qputenv("CORVANE_APPEARANCE", m_savedEnvironment);
    }

    // Puts the stand-in portal on the private bus.
    StandInPortal *startPortal(StandInPortal::Mode mode, uint scheme) {
        // The mode and scheme are set before the object is handed over, so the first read already
        // sees them.
        auto portal = std::make_unique<StandInPortal>();
        portal->mode = mode;
        portal->scheme = scheme;
        m_serviceBus = m_bus.connect();
        StandInPortal *raw = m_services.adopt(std::move(portal));
        // The object is registered before the name, so a client that finds the name also finds the
        // object. These are EXPECTs because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(m_serviceBus->registerObject(portalPath, raw, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(m_serviceBus->registerService(portalService));
        return raw;
    }

    // Needs startPortal() first, since it sends from the connection that owns the portal's name.
    // The value is wrapped in one variant here, not two as in Read().
    void sendSettingChanged(const QString &nameSpace, const QString &key, uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(m_serviceBus->send(signal));
    }

    // Members are destroyed in reverse order, so the bus outlives the services and the connection
    // that use it.
    TestSupport::PrivateSessionBus m_bus;
    TestSupport::ServiceThread m_services;
    std::optional<QDBusConnection> m_serviceBus;
    QPalette m_savedPalette;
    QByteArray m_savedEnvironment;
};

TEST_F(SystemAppearancePortalTest, PortalAnswerDecidesElsePaletteElseLight) {
    struct Case {
        const char *name;
        std::optional<StandInPortal::Mode> portal; // no portal on the bus
        uint scheme;
        QColor window;
        PageAppearance expected;
        // What portalPreference() should report; empty when the portal gives no usable preference.
        std::optional<PageAppearance> preference;
    };
    // In the error and silent rows the scheme and the palette both say dark, so it is the empty
    // preference that shows the portal's scheme was not used.
    const Case cases[] = {
        {"portal prefers dark over a light palette", StandInPortal::Mode::answer, 1, lightWindow,
         PageAppearance::dark, PageAppearance::dark},
        {"portal prefers light over a dark palette", StandInPortal::Mode::answer, 2, darkWindow,
         PageAppearance::light, PageAppearance::light},
        {"no preference: the palette decides", StandInPortal::Mode::answer, 0, darkWindow, PageAppearance::dark,
         std::nullopt},
        {"the portal knows no such setting", StandInPortal::Mode::error, 1, darkWindow, PageAppearance::dark,
         std::nullopt},
        {"the portal never answers", StandInPortal::Mode::silent, 1, darkWindow, PageAppearance::dark, std::nullopt},
        {"no portal on the bus, light palette", std::nullopt, 0, lightWindow, PageAppearance::light, std::nullopt},
        {"no portal on the bus, dark palette", std::nullopt, 0, darkWindow, PageAppearance::dark, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::PrivateSessionBus bus; // a fresh bus per case, so no earlier portal remains
        ASSERT_TRUE(bus.isRunning());
        TestSupport::ServiceThread services;
        std::optional<QDBusConnection> serviceBus;
        StandInPortal *portal = nullptr;
        if (c.portal) {
            auto made = std::make_unique<StandInPortal>();
            made->mode = *c.portal;
            made->scheme = c.scheme;
            serviceBus = bus.connect();
            portal = services.adopt(std::move(made));
            ASSERT_TRUE(serviceBus->registerObject(portalPath, portal, QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(serviceBus->registerService(portalService));
        }
        setWindowColor(c.window);
        QElapsedTimer clock;
        clock.start();
        SystemAppearance appearance(bus.connect(), std::chrono::milliseconds(300));
        // Far below the usual 25 second D-Bus reply timeout, so a constructor that ignored the 300
        // ms and waited for the silent portal would fail here.
        EXPECT_LT(clock.elapsed(), 5000);
        // No events are processed after construction, so the answer has to be settled by the time
        // the constructor returns.
        EXPECT_EQ(appearance.appearance(), c.expected);
        EXPECT_EQ(appearance.portalPreference(), c.preference);
        if (portal) {
            // One read in each mode: neither an error nor a timeout leads to a second try.
            EXPECT_EQ(portal->reads.load(), 1);
        }
    }
}

TEST_F(SystemAppearancePortalTest, FollowsThePortalWhileRunning) {
    StandInPortal *portal = startPortal(StandInPortal::Mode::answer, 2);
    setWindowColor(lightWindow);
    // The counter and the appearance share this connection, which is what lets the counter tell
    // when a signal has arrived.
    QDBusConnection client = m_bus.connect();
    SignalCounter counter;
    ASSERT_TRUE(client.connect(portalService, portalPath, settingsInterface, "SettingChanged", &counter, SLOT(count())));
    SystemAppearance appearance(client);
    ASSERT_EQ(appearance.appearance(), PageAppearance::light);
    QSignalSpy spy(&appearance, &SystemAppearance::changed);
    int sent = 0;
    const auto send = [&](const QString &nameSpace, const QString &key, uint value) {
        sendSettingChanged(nameSpace, key, value);
        ++sent;
        // Signals cross the bus asynchronously, so wait for the count before handling what was
        // queued. A failure here leaves the lambda, not the test.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return counter.received == sent; }));
        QCoreApplication::processEvents();
    };

    send("org.freedesktop.appearance", "color-scheme", 1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(appearance.appearance(), PageAppearance::dark);
    EXPECT_EQ(spy.constLast().constFirst().value<PageAppearance>(), PageAppearance::dark);

    // Other settings, the same value again, and the palette do not move a portal preference.
    send("org.freedesktop.appearance", "accent-color", 2);
    // The key matches but the namespace does not; if the key alone were compared, the 2 would turn
    // the page light.
    send("org.gnome.desktop.interface", "color-scheme", 2);
    send("org.freedesktop.appearance", "color-scheme", 1);
    // Slightly brighter than before, so the palette really changes while staying light.
    setWindowColor(lightWindow.lighter(101));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(appearance.appearance(), PageAppearance::dark);

    // No preference hands the decision back to the (light) palette, which then decides alone.
    send("org.freedesktop.appearance", "color-scheme", 0);
    // The spy's count runs on through the test: dark from the portal, light from the palette, dark
    // from the palette, then light from the portal makes 4.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(appearance.appearance(), PageAppearance::light);
    setWindowColor(darkWindow);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(appearance.appearance(), PageAppearance::dark);
    send("org.freedesktop.appearance", "color-scheme", 2);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(appearance.appearance(), PageAppearance::light);
    // Later values arrived with the signals, without asking the portal again.
    EXPECT_EQ(portal->reads.load(), 1);
}

TEST_F(SystemAppearancePortalTest, OverrideStaysAboveThePortal) {
    // The portal says dark, so an override to light can be told apart from it at each step.
    startPortal(StandInPortal::Mode::answer, 1);
    SystemAppearance appearance(m_bus.connect());
    ASSERT_EQ(appearance.appearance(), PageAppearance::dark);
    appearance.setOverride(PageAppearance::light);
    EXPECT_EQ(appearance.appearance(), PageAppearance::light);
    sendSettingChanged("org.freedesktop.appearance", "color-scheme", 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance.appearance(), PageAppearance::light);
    // Clearing the override brings back the portal's dark, which was kept in the meantime.
    appearance.setOverride(std::nullopt);
    EXPECT_EQ(appearance.appearance(), PageAppearance::dark);
    // Leaving the bus forgets the portal's answer.
    setWindowColor(lightWindow);
    // The last portal answer was dark, so light can only come from the palette now.
    appearance.setPortalBus(std::nullopt);
    EXPECT_EQ(appearance.appearance(), PageAppearance::light);
}

} // namespace

#include "SystemAppearanceTests.moc"
