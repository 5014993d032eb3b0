/*
 * Triggers the tray menu's actions as a click would, after finding each by object name, and checks
 * the windows and alerts that follow. SetUp registers commands bound to the fixture's controller,
 * builds the tray over the same registry and lets the event loop run so that the menu holds its
 * items. TearDown drops the tray first, then the welcome window, then what the fixture owns. The
 * shared welcome navigation outlives a test, so its help request is cleared at both ends.
 */
#include "WindowsFixture.h"

#include "app/ActionRegistry.h"
#include "app/DocumentCommands.h"
#include "app/MenuBarView.h"
#include "app/ShellActions.h"
#include "fakes/FakeRevealInFileManager.h"
#include "welcome/CorvaneWelcomeNavigation.h"
#include "welcome/WelcomeWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

using TestSupport::waitUntil;

namespace {

// The tray menu as the application builds it, over this fixture's window controller: the main
// menu's commands in the registry, the tray's own items acting on the controller.
class TrayMenuTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        CorvaneWelcomeNavigation::shared().setHelpRequested(false);
        // The command lambdas capture this raw pointer, so none of them may be triggered once the
        // controller is gone.
        MarkdownPreviewWindowController *windows = controller.get();
        ShellCommands commands;
        commands.newDocument = [windows] { DocumentCommands::newDocument(*windows); };
        commands.openDocument = [windows] { DocumentCommands::openDocument(*windows); };
        commands.openScratchpad = [windows] { windows->openScratchpad(); };
        // Settings, About and Quit are empty here, so an About panel that a test sees comes from
        // the tray's own item and not from the registered command.
        commands.showSettings = [] {};
        commands.showAbout = [] {};
        commands.quit = [] {};
        commands.registerIn(registry, nullptr);
        tray = std::make_unique<MenuBarView>(registry, *defaults, nullptr, *controller, alerts);
        QCoreApplication::processEvents(); // the menu rebuilds after the registration
    }
    void TearDown() override {
        tray.reset();
        // The QPointer is null when no test called showWelcome, and deleting null does nothing.
        delete welcome;
        WindowsFixture::TearDown();
        CorvaneWelcomeNavigation::shared().setHelpRequested(false);
    }
    // Looks only at the menu's top level, not inside submenus. An unknown id gives null, which is
    // why callers assert before they trigger.
    QAction *trayItem(const char *id) const {
        for (QAction *a : tray->menu()->actions())
            if (a->objectName() == QLatin1String(id))
                return a;
        return nullptr;
    }
    // The welcome window, shown and key, as when the tray is clicked while it is in front.
    void showWelcome() {
        WelcomeServices services{std::make_shared<Platform::FakeRevealInFileManager>(), alerts, opener,
                                 dataDir.filePath("share")};
        welcome = new WelcomeWindow(CorvaneWelcomeNavigation::shared(), services);
        welcome->show();
        welcome->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == welcome; }));
    }

    ActionRegistry registry;
    std::unique_ptr<MenuBarView> tray;
    // Becomes null as soon as the window is deleted by whatever path, so a test can tell a deleted
    // window from a hidden one.
    QPointer<WelcomeWindow> welcome;
};

TEST_F(TrayMenuTest, NewDocumentAndOpenMarkdownLeaveTheWelcomeWindowOpen) {
    showWelcome();
    ASSERT_NE(trayItem(ShellCommands::newDocumentId), nullptr);
    trayItem(ShellCommands::newDocumentId)->trigger();
    ASSERT_EQ(controller->windows().size(), 1);
    EXPECT_TRUE(controller->windows()[0]->isVisible());
    // A window told to go with deleteLater would still exist at this point. Delivering the
    // deferred deletions now makes such a window show up as a null pointer in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(welcome.isNull());
    ASSERT_TRUE(welcome->isVisible());

    // The open panel's file opens in a window of its own; the welcome window was not replaced.
    ASSERT_NE(trayItem(ShellCommands::openDocumentId), nullptr);
    // The new document's window may have become the active one, so the welcome window is brought
    // to the front again before the second command.
    welcome->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == welcome; }));
    trayItem(ShellCommands::openDocumentId)->trigger();
    ASSERT_TRUE(dialogs->chooseOpen({fileUrl(write("a.md", "# A\n"))}));
    ASSERT_TRUE(waitUntil([&] { return controller->windows().size() == 2; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(welcome.isNull());
    EXPECT_TRUE(welcome->isVisible());
}

TEST_F(TrayMenuTest, AboutShowsTheAboutPanel) {
    ASSERT_NE(trayItem(ShellCommands::aboutId), nullptr);
    trayItem(ShellCommands::aboutId)->trigger();
    ASSERT_EQ(alerts->shown().size(), 1);
    const Platform::AlertRequest &panel = alerts->shown()[0].request;
    EXPECT_EQ(panel.messageText, "Corvane");
    const QStringList lines = panel.informativeText.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << panel.informativeText.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Version %1 (%1)").arg(CORVANE_PROJECT_VERSION));
    EXPECT_EQ(lines[1], "Source code published under an open-source licence.");
    EXPECT_EQ(panel.modality, Platform::AlertRequest::Modality::application);
    EXPECT_EQ(alerts->shown()[0].parent, nullptr);
    EXPECT_TRUE(controller->windows().isEmpty()); // no Settings window, no document
}

} // namespace
