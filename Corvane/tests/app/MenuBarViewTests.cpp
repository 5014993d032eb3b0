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

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

using TestSupport::waitUntil;

namespace {

class MenuBarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_defaults.registerDefaults({{QStringLiteral("ScratchpadHotKeyEnabled"), true},
                                     {QStringLiteral("ScratchpadHotKey"), QStringLiteral("commandShiftM")}});
        ShellCommands commands;
        commands.newDocument = [this] { m_ran << "newDocument"; };
        commands.openScratchpad = [this] { m_ran << "openScratchpad"; };
        commands.openDocument = [this] { m_ran << "openDocument"; };
        commands.showSettings = [this] { m_ran << "showSettings"; };
        commands.showAbout = [this] { m_ran << "showAbout"; };
        commands.quit = [this] { m_ran << "quit"; };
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
    MarkdownPreviewWindowController m_windows{MarkdownPreviewWindowController::Environment{}};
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
    // Without a tray the menu is the same; offscreen there is none.
    EXPECT_EQ(m_view.trayIcon() != nullptr, QSystemTrayIcon::isSystemTrayAvailable());
}

TEST_F(MenuBarViewTest, TheStatusLineFollowsTheKeysSettings) {
    const QString native = QKeySequence("Ctrl+Shift+M").toString(QKeySequence::NativeText);
    struct Case {
        const char *name;
        QVariant enabled, hotKey, status;
        QString expected;
    };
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
        m_defaults.setValue(QStringLiteral("ScratchpadHotKeyEnabled"), c.enabled);
        m_defaults.setValue(QStringLiteral("ScratchpadHotKey"), c.hotKey);
        m_defaults.setValue(QStringLiteral("ScratchpadHotKeyRegistrationStatus"), c.status);
        EXPECT_EQ(m_view.hotKeyStatusText(), c.expected);
        // The shown line changes with the settings, without reopening anything.
        ASSERT_NE(item("hotKeyStatus"), nullptr);
        EXPECT_EQ(item("hotKeyStatus")->text(), c.expected);
        EXPECT_FALSE(item("hotKeyStatus")->isEnabled());
    }
}

TEST_F(MenuBarViewTest, CheckForUpdatesIsDisabledWhileACheckRuns) {
    QAction *check = item(ShellCommands::checkForUpdatesId);
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isEnabled());
    check->trigger();
    settle();
    EXPECT_FALSE(m_updater.canCheckForUpdates());
    ASSERT_NE(item(ShellCommands::checkForUpdatesId), nullptr);
    EXPECT_FALSE(item(ShellCommands::checkForUpdatesId)->isEnabled());
    // Triggering it now does nothing; the running check ends with its alert.
    item(ShellCommands::checkForUpdatesId)->trigger();
    ASSERT_TRUE(waitUntil([&] { return m_updater.canCheckForUpdates(); }));
    settle();
    EXPECT_TRUE(item(ShellCommands::checkForUpdatesId)->isEnabled());
    ASSERT_EQ(m_alerts->shown().size(), 1);
    EXPECT_EQ(m_alerts->shown()[0].request.messageText, "Unable to check for updates");

    // The look, for a person to compare with the design.
    if (const QString shots = qEnvironmentVariable("CORVANE_TEST_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        m_view.menu()->adjustSize();
        m_view.menu()->grab().save(shots + QStringLiteral("/tray-menu.png"));
    }
}

TEST(MenuBarViewNoUpdaterTest, WithoutAFeedTheCheckStaysDisabled) {
    TestSupport::ScratchDir dir;
    Platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    UpdaterController updater(std::nullopt, QStringLiteral("1.0"), std::make_shared<Platform::FakeAlerts>(),
                              std::make_shared<Platform::FakeExternalUrlOpener>());
    ActionRegistry registry;
    ShellCommands{}.registerIn(registry, &updater);
    MarkdownPreviewWindowController windows{MarkdownPreviewWindowController::Environment{}};
    MenuBarView view(registry, defaults, &updater, windows, nullptr);
    emit view.menu()->aboutToShow();
    QCoreApplication::processEvents();
    QAction *check = nullptr;
    for (QAction *a : view.menu()->actions())
        if (a->objectName() == QLatin1String(ShellCommands::checkForUpdatesId))
            check = a;
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled());
    check->trigger();
    EXPECT_FALSE(updater.canCheckForUpdates());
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
