#include "StandInStatusNotifierWatcher.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "app/ActionRegistry.h"
#include "app/MenuBarView.h"
#include "app/ShellActions.h"
#include "app/UpdaterController.h"
#include "document/MarkdownPreviewWindowController.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeExternalUrlOpener.h"
#include "foundation/UserDefaults.h"
#include "tests/support/DocumentTestServices.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QProcess>

using TestSupport::waitUntil;

namespace {

class MenuBarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered values are fallbacks, used until a test sets its own.
        m_defaults.registerDefaults({{QStringLiteral("ScratchpadHotKeyEnabled"), true},
                                     {QStringLiteral("ScratchpadHotKey"), QStringLiteral("commandShiftM")}});
        ShellCommands commands;
        commands.newDocument = [this] { m_ran << "newDocument"; };
        commands.openScratchpad = [this] { m_ran << "openScratchpad"; };
        commands.openDocument = [this] { m_ran << "openDocument"; };
        commands.showSettings = [this] { m_ran << "showSettings"; };
        commands.showAbout = [this] { m_ran << "showAbout"; };
        commands.quit = [this] { m_ran << "quit"; };
        // No lambda stands for the update check: that item works on the updater passed in here.
        commands.registerIn(m_registry, &m_updater);
        // The view was made before the commands: it rebuilds on the next turn.
        settle();
    }
    // Item texts in order ("-" for a divider), disabled ones marked.
    QStringList items() const {
        QStringList out;
        for (QAction *a : m_view.menu()->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " [off]"));
        return out;
    }
    // Searches the menu as it is now and returns null when nothing matches. A rebuild may replace
    // the actions, so don't keep the result across settle().
    QAction *item(const QString &objectName) const {
        for (QAction *a : m_view.menu()->actions())
            if (a->objectName() == objectName)
                return a;
        return nullptr;
    }
    // Menus rebuild on the next turn of the event loop.
    void settle() { QCoreApplication::processEvents(); }

    TestSupport::ScratchDir m_dir;
    Platform::UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    std::shared_ptr<Platform::FakeAlerts> m_alerts = std::make_shared<Platform::FakeAlerts>();
    // Nothing listens there: a check fails at once with a refused connection.
    UpdaterController m_updater{QStringLiteral("https://127.0.0.1:1/update.json"), QStringLiteral("1.0"), m_alerts,
                                std::make_shared<Platform::FakeExternalUrlOpener>()};
    ActionRegistry m_registry;
    QStringList m_ran;
    // The tray's own items (New Document, Open Markdown…, About) act on real windows: the window
    // tests drive them.
    MarkdownPreviewWindowController m_windows{TestSupport::windowEnvironment()};
    MenuBarView m_view{m_registry, m_defaults, &m_updater, m_windows, m_alerts};
};

TEST_F(MenuBarViewTest, ItemsInOrderWithTheirShortcutsAndActions) {
    EXPECT_EQ(items(), (QStringList{"New Document", "Open Scratchpad",
                                    "Scratchpad Hotkey: " + QKeySequence("Ctrl+Shift+M").toString(QKeySequence::NativeText) + " [off]",
                                    "-", "Open Markdown…", "-", "Settings…", "About Corvane", "Check for Updates…", "-",
                                    "Quit Corvane"}));
    const std::pair<const char *, QKeySequence> shortcuts[] = {
        {ShellCommands::newDocumentId, QKeySequence("Ctrl+N")}, {ShellCommands::openScratchpadId, {}},
        {ShellCommands::openDocumentId, QKeySequence("Ctrl+O")}, {ShellCommands::settingsId, QKeySequence("Ctrl+,")},
        {ShellCommands::aboutId, {}}, {ShellCommands::quitId, QKeySequence("Ctrl+Q")}};
    const QStringList own = {ShellCommands::newDocumentId, ShellCommands::openDocumentId, ShellCommands::aboutId};
    for (const auto &[id, keys] : shortcuts) {
        QAction *a = item(QString::fromLatin1(id));
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(a->shortcut(), keys) << id;
        if (!own.contains(QString::fromLatin1(id)))
            a->trigger();
    }
    EXPECT_EQ(m_ran, (QStringList{"openScratchpad", "showSettings", "quit"}));
    // Offscreen there is no tray: the menu is built the same without one (MenuBarViewTrayTest
    // covers a desktop with a tray).
}

TEST_F(MenuBarViewTest, TheStatusLineFollowsTheKeysSettings) {
    const QString native = QKeySequence("Ctrl+Shift+M").toString(QKeySequence::NativeText);
    struct Case {
        const char *name;
        QVariant enabled, hotKey, status;
        QString expected;
    };
    // The switch is looked at first, so off hides an unavailable status. With the switch on, a
    // left-over "off" status is ignored, and an unknown key name such as "x" is shown as
    // Ctrl+Shift+M.
    const Case cases[] = {
        {"off, whatever the status", false, QStringLiteral("controlOptionM"), QStringLiteral("unavailable"),
         "Scratchpad Hotkey: Off"},
        {"unavailable", true, QStringLiteral("controlOptionM"), QStringLiteral("unavailable"),
         "Scratchpad Hotkey: Unavailable"},
        {"control option", true, QStringLiteral("controlOptionM"), QVariant(),
         "Scratchpad Hotkey: " + QKeySequence("Meta+Alt+M").toString(QKeySequence::NativeText)},
        {"stale off", true, QStringLiteral("commandShiftM"), QStringLiteral("off"), "Scratchpad Hotkey: " + native},
        {"other text", true, QStringLiteral("x"), QStringLiteral("registered"), "Scratchpad Hotkey: " + native},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are set in every case, so nothing from the case before decides the
        // text.
        m_defaults.setValue(QStringLiteral("ScratchpadHotKeyEnabled"), c.enabled);
        m_defaults.setValue(QStringLiteral("ScratchpadHotKey"), c.hotKey);
        m_defaults.setValue(QStringLiteral("ScratchpadHotKeyRegistrationStatus"), c.status);
        EXPECT_EQ(m_view.hotKeyStatusText(), c.expected);
        // The shown line changes with the settings, without reopening anything.
        ASSERT_NE(item("hotKeyStatus"), nullptr);
        // There is no settle() before this: the text has to follow the settings at once, without
        // waiting for a rebuild.
        EXPECT_EQ(item("hotKeyStatus")->text(), c.expected);
        EXPECT_FALSE(item("hotKeyStatus")->isEnabled());
    }
}

TEST_F(MenuBarViewTest, CheckForUpdatesIsDisabledWhileACheckRuns) {
    // Good for the first trigger only; after settle() the item is looked up afresh.
    QAction *check = item(ShellCommands::checkForUpdatesId);
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isEnabled());
    check->trigger();
    settle();
    // The updater refuses a new check while one is running, and the menu item mirrors that.
    EXPECT_FALSE(m_updater.canCheckForUpdates());
    ASSERT_NE(item(ShellCommands::checkForUpdatesId), nullptr);
    EXPECT_FALSE(item(ShellCommands::checkForUpdatesId)->isEnabled());
    // Triggering it now does nothing; the running check ends with its alert.
    item(ShellCommands::checkForUpdatesId)->trigger();
    // The refused connection ends the check, and the updater then accepts a new one.
    ASSERT_TRUE(waitUntil([&] { return m_updater.canCheckForUpdates(); }));
    // The updater is ready again, but the menu needs another turn to show it.
    settle();
    EXPECT_TRUE(item(ShellCommands::checkForUpdatesId)->isEnabled());
    // One alert for two triggers: the second one must not have started a check of its own.
    ASSERT_EQ(m_alerts->shown().size(), 1);
    EXPECT_EQ(m_alerts->shown()[0].request.messageText, "Unable to check for updates");

    // The look, for a person to compare with the design.
    if (const QString shots = qEnvironmentVariable("CORVANE_TEST_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        // The menu was never shown, so it has to be given its size before it is drawn into an
        // image.
        m_view.menu()->adjustSize();
        m_view.menu()->grab().save(shots + QStringLiteral("/tray-menu.png"));
    }
}

// The extra with the shell's commands, an updater without a feed and no alerts.
struct ExtraWithoutAFeed {
    TestSupport::ScratchDir dir;
    Platform::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    UpdaterController updater{std::nullopt, QStringLiteral("1.0"), std::make_shared<Platform::FakeAlerts>(),
                              std::make_shared<Platform::FakeExternalUrlOpener>()};
    ActionRegistry registry;
    // The commands are there before the view is built.
    bool registered = (ShellCommands{}.registerIn(registry, &updater), true);
    MarkdownPreviewWindowController windows{TestSupport::windowEnvironment()};
    MenuBarView view{registry, defaults, &updater, windows, nullptr};
};

TEST(MenuBarViewNoUpdaterTest, WithoutAFeedTheCheckStaysDisabled) {
    ExtraWithoutAFeed extra;
    MenuBarView &view = extra.view;
    emit view.menu()->aboutToShow();
    QCoreApplication::processEvents();
    QAction *check = nullptr;
    for (QAction *a : view.menu()->actions())
        if (a->objectName() == QLatin1String(ShellCommands::checkForUpdatesId))
            check = a;
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled());
    check->trigger();
    EXPECT_FALSE(extra.updater.canCheckForUpdates());
}

} // namespace

namespace {

// The tray's own image reads on light and on dark panels, whatever the application's appearance:
// its edge stands out from a light panel and its ground from a dark one, and the glyph from the ground.
TEST(MenuBarViewTrayImageTest, ReadsOnLightAndDarkPanels) {
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        const QPixmap image = MenuBarView::trayImage().pixmap(QSize(22, 22));
        ASSERT_FALSE(image.isNull());
        for (const QColor panel : {QColor("#f6f5f4"), QColor("#ffffff"), QColor("#303030"), QColor("#000000")}) {
            SCOPED_TRACE(panel.name().toStdString() + " " + TestSupport::appearanceName(appearance).toStdString());
            QImage onPanel(image.size(), QImage::Format_RGB32);
            onPanel.fill(panel);
            QPainter painter(&onPanel);
            painter.drawPixmap(0, 0, image);
            painter.end();
            TestSupport::saveShot(onPanel, panel.name().mid(1) + "-" + TestSupport::appearanceName(appearance));
            double strongest = 1;
            for (int y = 0; y < onPanel.height(); ++y)
                for (int x = 0; x < onPanel.width(); ++x)
                    strongest = std::max(strongest, TestSupport::contrastRatio(QColor::fromRgb(onPanel.pixel(x, y)), panel));
            EXPECT_GE(strongest, 3.0) << "the icon against the panel";
            const QRect middle(5, 5, 12, 12);
            const QColor ground = TestSupport::groundOf(onPanel, middle);
            EXPECT_GE(TestSupport::contrastRatio(TestSupport::inkOf(onPanel, middle), ground), 4.5) << "the glyph";
        }
    }
}

} // namespace

namespace {

// The tooltip's title of the StatusNotifierItem at the service: (icon name, pixmaps, title, text).
QString itemToolTipTitle(const QDBusConnection &bus, const QString &service) {
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
    // Asked without blocking: the item answers from this thread's event loop.
    QDBusPendingCall call = bus.asyncCall(get);
    if (!waitUntil([&] { return call.isFinished(); }, std::chrono::seconds(10)) || call.isError())
        return QStringLiteral("(no answer: %1)").arg(call.error().message());
    const QDBusArgument tip = call.reply().arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    QString icon, title, text;
    tip.beginStructure();
    tip >> icon;
    tip.beginArray();
    while (!tip.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        tip.beginStructure();
        tip >> width >> height >> pixels;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    return title;
}

// One case inside its child process: the desktop's watcher stands in (or is missing) before the
// application first asks for a tray.
void runTrayCase(bool withWatcher) {
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    TestSupport::ServiceThread services;
    QDBusConnection desktop =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("tray-desktop"));
    ASSERT_TRUE(desktop.isConnected());
    TestSupport::StandInStatusNotifierWatcher *watcher = nullptr;
    if (withWatcher) {
        watcher = TestSupport::StandInStatusNotifierWatcher::start(desktop, services);
        ASSERT_NE(watcher, nullptr);
    }
    ExtraWithoutAFeed extra;
    MenuBarView &view = extra.view;
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.menu()->actions().isEmpty());
    if (!withWatcher) {
        EXPECT_EQ(view.trayIcon(), nullptr);
        return;
    }
    ASSERT_NE(view.trayIcon(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !watcher->registeredItems().isEmpty(); }, std::chrono::seconds(10)))
        << "no item registered with the watcher";
    ASSERT_EQ(watcher->registeredItems().size(), 1);
    // The registered item is the application's own.
    EXPECT_EQ(itemToolTipTitle(desktop, watcher->registeredItems().constFirst()), "Corvane");
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-desktop"));
}

// Qt asks the session bus once per process whether the desktop has a tray, so each case runs in
// a child process of its own, on an X server of its own (Qt's tray is on xcb) and a private
// session bus: with a StatusNotifierItem watcher the extra puts its item there; without one it
// has no icon and the menu is still built.
TEST(MenuBarViewTrayTest, RegistersAnItemWithTheWatcherOnlyWhereATrayIs) {
    if (const QString inChild = qEnvironmentVariable("CORVANE_TRAY_CASE"); !inChild.isEmpty()) {
        runTrayCase(inChild == QLatin1String("watcher"));
        return;
    }
    for (const bool withWatcher : {true, false}) {
        SCOPED_TRACE(withWatcher ? "with a watcher" : "without one");
        TestSupport::PrivateSessionBus bus;
        ASSERT_TRUE(bus.isRunning());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_TRAY_CASE"), withWatcher ? QStringLiteral("watcher") : QStringLiteral("none"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Qt's generic theme: the desktop's own theme plug-ins are not what is tested.
        for (const char *name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "CORVANE_TEST_SHOTS"})
            env.remove(QString::fromLatin1(name));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("python3"),
                    {QStringLiteral(CORVANE_VIRTUAL_DISPLAY_SCRIPT), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=MenuBarViewTrayTest.RegistersAnItemWithTheWatcherOnlyWhereATrayIs")});
        const bool finished = child.waitForFinished(120000);
        if (!finished)
            child.kill();
        child.waitForFinished(5000);
        const QByteArray output = child.readAll();
        EXPECT_TRUE(finished && child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

} // namespace
