/*
 * Tests the main menu together with the command registry, the document windows and the welcome
 * window. The fixture registers the commands, attaches a menu bar to windows as they are made, and
 * replaces quitting with a counter. Tests then trigger a command through a menu item, a key press
 * or the registry; the registry acts for the window that is active, which is why helpers wait for
 * activation. The dialogs, alerts and clipboard are recorded, so the tests read what was asked and
 * supply the answers. Menus are rebuilt when exporters or recent files change, so they are looked
 * up again afterwards.
 */
#include "WindowsFixture.h"

#include "WebTestSupport.h"
#include "WidgetTestSupport.h"

#include "DocumentExporting.h"
#include "NubrellExtensionRegistry.h"
#include "PDFPreviewRendering.h"
#include "app/ActionRegistry.h"
#include "app/DocumentCommands.h"
#include "app/MainMenu.h"
#include "app/ShellActions.h"
#include "appearance/ApplicationPalette.h"
#include "appearance/CorvaneAppearance.h"
#include "bootstrap/OptionalFeatureServices.h"
#include "document/DocumentModel.h"
#include "document/EditorViewController.h"
#include "document/ReaderControls.h"
#include "document/ReaderWindowViewController.h"
#include "document/SourceTextView.h"
#include "fakes/FakeRevealInFileManager.h"
#include "foundation/Bookmark.h"
#include "pdf/PDFExporter.h"
#include "welcome/CorvaneWelcomeNavigation.h"
#include "welcome/WelcomeWindow.h"
#include "workspace/WorkspaceManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using TestSupport::waitUntil;

namespace {

// An exporter that is nothing but its format: enough for menu texts and save panel names. Its
// export completes at once and writes no file.
class NamedExporter final : public DocumentExporting {
public:
    NamedExporter(QString id, QString name, QString extension)
        : m_format(id, name, extension, QStringLiteral("application/octet-stream")) {}
    ExportFormat format() const override { return m_format; }
    QCoro::Task<void> exportDocument(ExportRequest) override { co_return; }

private:
    ExportFormat m_format;
};

// Lets the PDF preview be offered without rendering anything: the task finishes at once with empty
// bytes. The using line keeps the base class's other renderPDF overloads visible beside the
// override.
class BlankPDFRenderer final : public PDFPreviewRendering {
public:
    using PDFPreviewRendering::renderPDF;
    QCoro::Task<QByteArray> renderPDF(QString, std::optional<QUrl>, PDFExportPreset) override { co_return QByteArray(); }
};

std::shared_ptr<DocumentExporting> exporter(const char *id, const char *name, const char *extension) {
    return std::make_shared<NamedExporter>(id, name, extension);
}

// Adds the menu, its registry and an optional welcome window to the windows fixture, whose
// controller, recents, dialogs and alerts the tests use directly.
class MainMenuTest : public WindowsFixture {
protected:
    void SetUp() override {
        // Goes first, because defaults, recents and controller, used below, come from the base
        // fixture.
        WindowsFixture::SetUp();
        CorvaneWelcomeNavigation::shared().setHelpRequested(false);
        // The optional features as the bootstrap leaves them, so the Workspace menu offers its item.
        OptionalFeatureServices::setShared(std::make_shared<OptionalFeatureServices>(
            std::make_shared<WorkspaceManager>(*defaults, QStringLiteral("KnowledgeWorkspaceBookmark"),
                                               Platform::Bookmark::standard()),
            *defaults));
        ShellCommands commands;
        MarkdownPreviewWindowController *windows = controller.get();
        commands.newDocument = [windows] { DocumentCommands::newDocument(*windows); };
        commands.openDocument = [windows] { DocumentCommands::openDocument(*windows); };
        commands.openScratchpad = [windows] { windows->openScratchpad(); };
        // Quitting runs the real questions about unsaved edits, but its last step only adds to
        // quits, so the test process goes on.
        commands.quit = [this, windows] { DocumentCommands::quit(*windows, [this] { ++quits; }); };
        commands.showSettings = [] {};
        commands.showAbout = [] {};
        commands.registerIn(registry, nullptr);
        // Built after the shell commands are in the registry; registerCommands then adds the
        // menu's own, such as save, close and find.
        mainMenu = std::make_unique<MainMenu>(registry, *recents, *controller);
        mainMenu->registerCommands();
        // Must be set before a test opens its first document, since the controller calls it to
        // give a window its menu bar.
        controller->attachMenuBar = [this](DocumentWindow *window) { mainMenu->attach(window); };
        // An empty widget takes the preview's place, so tests can see that a preview was opened
        // without waiting for a real one.
        controller->services().makePDFPreview = [](const QString &, DocumentServices::PDFRender,
                                                   std::function<void()>) { return new QWidget; };
    }
    // Undoes SetUp from the outside in: the welcome window with its menu bar, then the menu, and
    // only then the base fixture whose controller and recents the menu was built from.
    void TearDown() override {
        delete welcome;
        mainMenu.reset();
        OptionalFeatureServices::setShared(nullptr);
        WindowsFixture::TearDown();
        CorvaneWelcomeNavigation::shared().setHelpRequested(false);
    }

    // Returns the first menu of that name in the window's bar, or null when the window has no bar
    // or the bar no such menu. The pointer may go stale at the next rebuild, so it is better
    // fetched again than kept.
    static QMenu *menuOf(QWidget *window, const QString &name) {
        QMenuBar *bar = window->findChild<QMenuBar *>("mainMenuBar");
        if (!bar)
            return nullptr;
        for (QMenu *menu : bar->findChildren<QMenu *>(name))
            return menu;
        return nullptr;
    }
    // The texts of a menu's items as they show, separators as "-".
    static QStringList itemsOf(QMenu *menu) {
        QStringList texts;
        // A text no real menu has, so a missing menu fails the comparison with a readable message
        // and does not crash.
        if (!menu)
            return {"<no menu>"};
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    // Sends the signal a menu gives just before it opens, so items filled in at that moment are
    // there, without a popup on the screen.
    static QStringList openedItems(QMenu *menu) {
        emit menu->aboutToShow();
        return itemsOf(menu);
    }
    // Activation is granted by the platform some time after it is asked for, so this waits for it;
    // a command triggered too early would act for another window.
    static bool activate(QWidget *window) {
        window->show();
        window->activateWindow();
        return waitUntil([&] { return QApplication::activeWindow() == window; });
    }
    // Writes the file into the scratch folder, opens it and leaves its window active. The name may
    // contain a subfolder, as in notes/a.md.
    DocumentWindow *openDocument(const QString &name, const QByteArray &text) {
        EXPECT_TRUE(controller->open(fileUrl(write(name, text)), true));
        DocumentWindow *window = lastWindow();
        EXPECT_TRUE(activate(window));
        return window;
    }
    // Replaces an earlier welcome window and shares the fixture's alerts and opener. The menu is
    // attached by hand, because the controller's hook serves document windows.
    WelcomeWindow *showWelcome() {
        delete welcome;
        WelcomeServices services{std::make_shared<Platform::FakeRevealInFileManager>(), alerts, opener,
                                 dataDir.filePath("share")};
        welcome = new WelcomeWindow(CorvaneWelcomeNavigation::shared(), services);
        mainMenu->attach(welcome);
        EXPECT_TRUE(activate(welcome));
        return welcome;
    }

    ActionRegistry registry;
    int quits = 0;
    std::unique_ptr<MainMenu> mainMenu;
    // Tests close this window through commands, so the pointer has to turn null by itself;
    // TearDown can then delete it either way.
    QPointer<WelcomeWindow> welcome;
};

TEST_F(MainMenuTest, TheMenusHoldTheCommandsWithTheirShortcuts) {
    DocumentWindow *window = openDocument("a.md", "# A\n");
    EXPECT_EQ(itemsOf(menuOf(window, "fileMenu")),
              (QStringList{"New Document", "-", "Open Markdown…", "Open Recent", "-", "Save", "-", "Export PDF…", "-",
                           "Close", "-", "Settings…", "Quit Corvane"}));
    EXPECT_EQ(itemsOf(menuOf(window, "editMenu")),
              (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All", "-", "Copy Rendered HTML", "-",
                           "Find…"}));
    EXPECT_EQ(itemsOf(menuOf(window, "workspaceMenu")), QStringList{"Open Workspace…"});
    EXPECT_EQ(menuOf(window, "workspaceMenu")->title(), "&Workspace");
    // Export PDF has a menu item but no key, which the empty sequence states.
    const std::pair<const char *, QKeySequence> shortcuts[] = {
        {ShellCommands::newDocumentId, QKeySequence("Ctrl+N")},
        {ShellCommands::openDocumentId, QKeySequence("Ctrl+O")},
        {MainMenu::saveId, QKeySequence("Ctrl+S")},
        {MainMenu::closeId, QKeySequence("Ctrl+W")},
        {MainMenu::exportPDFId, QKeySequence()},
        {MainMenu::copyRenderedHTMLId, QKeySequence("Ctrl+Shift+C")},
        {MainMenu::findId, QKeySequence("Ctrl+F")},
        {MainMenu::openWorkspaceId, QKeySequence("Ctrl+Alt+W")},
    };
    // The command id is also the object name of the item in the window, which is how the items are
    // found here.
    for (const auto &[id, keys] : shortcuts) {
        QAction *item = window->findChild<QAction *>(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->shortcut(), keys) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
    }
    // Shown in the platform's notation.
    EXPECT_EQ(window->findChild<QAction *>(MainMenu::copyRenderedHTMLId)->shortcut().toString(QKeySequence::NativeText),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C).toString(QKeySequence::NativeText));
}

TEST_F(MainMenuTest, TheExportSubmenuOffersTheRegisteredExportersButPDF) {
    struct Case {
        const char *name;
        NubrellExtensionRegistry::Exporters exporters;
        QStringList items; // empty: no Export submenu
    };
    // The test for PDF looks at the file extension without regard to case: the exporter with id
    // odd and extension PDF is left out. An ampersand in a name is doubled, or the menu would take
    // it for a mnemonic mark.
    const Case cases[] = {
        {"HTML, PDF, DOCX",
         {exporter("html", "HTML", "html"), exporter("pdf", "PDF", "pdf"), exporter("docx", "Word Document", "docx")},
         {"Export as HTML…", "Export as Word Document…"}},
        {"PDF in capitals", {exporter("odd", "Odd PDF", "PDF"), exporter("md", "Plain & Simple", "txt")},
         {"Export as Plain && Simple…"}},
        {"PDF only", {exporter("pdf", "PDF", "pdf")}, {}},
        {"none", {}, {}},
    };
    DocumentWindow *window = openDocument("a.md", "# A\n");
    for (const Case &c : cases) {
        NubrellExtensionRegistry::install({}, c.exporters);
        // Fetched after the install, because the change of exporters replaces the menus.
        QMenu *file = menuOf(window, "fileMenu");
        const QStringList items = openedItems(file);
        EXPECT_TRUE(items.contains("Export PDF…")) << c.name;
        QMenu *exports = menuOf(window, "exportMenu");
        if (c.items.isEmpty()) {
            EXPECT_EQ(exports, nullptr) << c.name;
            EXPECT_FALSE(items.contains("Export")) << c.name;
        } else {
            ASSERT_NE(exports, nullptr) << c.name;
            EXPECT_EQ(openedItems(exports), c.items) << c.name;
            // The submenu has its place right after Export PDF and a separator, so the two items
            // taken from there must be the separator and Export.
            EXPECT_EQ(items.mid(items.indexOf("Export PDF…") + 1, 2), (QStringList{"-", "Export"})) << c.name;
        }
        // The replaced menus are deleted later; delivering that now keeps an old one from being
        // found in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MainMenuTest, AnExporterInstalledAtRunTimeIsOfferedAndExportsTheKeyDocument) {
    DocumentWindow *window = openDocument("Field notes.md", "# Notes\n");
    // Starts with PDF alone, which gives no submenu, so the one found afterwards can only come
    // from the second install.
    NubrellExtensionRegistry::install({}, {exporter("pdf", "PDF", "pdf")});
    EXPECT_EQ(menuOf(window, "exportMenu"), nullptr);
    // No reopening of the window, no restart: the registry's change rebuilds the menus.
    NubrellExtensionRegistry::install({}, {exporter("pdf", "PDF", "pdf"), exporter("html", "HTML", "html")});
    QMenu *exports = menuOf(window, "exportMenu");
    ASSERT_NE(exports, nullptr);
    ASSERT_EQ(itemsOf(exports), QStringList{"Export as HTML…"});
    exports->actions().constFirst()->trigger();
    ASSERT_EQ(dialogs->savePanels().size(), 1);
    EXPECT_EQ(dialogs->savePanels().constFirst().request.title, "HTML");
    // The suggested name is the document's name with its extension replaced by the exporter's:
    // Field notes.md becomes Field notes.html.
    EXPECT_EQ(dialogs->savePanels().constFirst().request.suggestedName, "Field notes.html");
}

TEST_F(MainMenuTest, DocumentCommandsDoNothingWhileTheWelcomeWindowIsKey) {
    DocumentWindow *window = openDocument("a.md", "# A\n");
    // The typing has to land after the final newline, so that the saved text at the end of the
    // test is the old content followed by edit.
    editorOf(window)->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editorOf(window)->textView(), "edit");
    // With a renderer installed, Export PDF would have something to open, so the missing preview
    // below shows that the command held back.
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::make_shared<BlankPDFRenderer>());
    showWelcome();
    // From the welcome window's own menu, and as commands of the key window.
    for (const char *id : {MainMenu::saveId, MainMenu::exportPDFId, MainMenu::copyRenderedHTMLId, MainMenu::findId}) {
        QAction *item = welcome->findChild<QAction *>(id);
        ASSERT_NE(item, nullptr) << id;
        item->trigger();
        // The same command takes two ways here, through the item in the welcome window and through
        // the registry for the active window. Neither may reach the document behind.
        registry.trigger(id);
    }
    EXPECT_TRUE(dialogs->savePanels().isEmpty());
    EXPECT_TRUE(alerts->shown().isEmpty());
    EXPECT_EQ(beep->count(), 0);
    EXPECT_FALSE(clipboard->item().has_value());
    EXPECT_EQ(window->reader()->pdfHost(), nullptr);
    QFile file(dir.filePath("a.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "# A\n");
    // The edit is still pending and the file unchanged, so Save was not passed on to the document
    // window.
    EXPECT_TRUE(window->hasUnsavedEdits());

    // The document window's own Save saves it, whichever window the desktop thinks is active.
    window->findChild<QAction *>(MainMenu::saveId)->trigger();
    QFile saved(dir.filePath("a.md")); // written anew, not through the old file
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "# A\nedit");
}

TEST_F(MainMenuTest, CloseAsksAboutUnsavedEditsOfTheWindowItWasChosenIn) {
    // QPointers, because both windows are deleted during the test and their disappearance is what
    // is checked.
    QPointer<DocumentWindow> edited = openDocument("a.md", "# A\n");
    QTest::keyClicks(editorOf(edited)->textView(), "edit");
    QPointer<DocumentWindow> clean = openDocument("b.md", "# B\n");
    // Ctrl+W in the edited window: asked there, Cancel keeps it.
    ASSERT_TRUE(activate(edited));
    QTest::keyClick(edited, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(alerts->pendingCount(), 1);
    EXPECT_EQ(alerts->shown().constLast().parent, edited);
    // In this question 2 is Cancel and 1 is Don't Save, as the steps below use them.
    ASSERT_TRUE(alerts->answer(2));
    EXPECT_TRUE(controller->windows().contains(edited));
    // The menu item of the clean window closes that one, without asking.
    clean->findChild<QAction *>(MainMenu::closeId)->trigger();
    EXPECT_TRUE(waitUntil([&] { return clean.isNull(); }));
    EXPECT_EQ(alerts->pendingCount(), 0);
    // Asked again at the next close: Don't Save closes it.
    edited->findChild<QAction *>(MainMenu::closeId)->trigger();
    ASSERT_TRUE(alerts->answer(1));
    EXPECT_TRUE(waitUntil([&] { return edited.isNull(); }));
    // Closed without saving: the typed text never reached the disk.
    EXPECT_EQ(TestSupport::fileContents(dir.filePath("a.md")), "# A\n");
}

// The session's logout question waits for the answers: Cancel keeps the session, Don't Save lets
// it end; the windows and their edits stay either way.
TEST_F(MainMenuTest, LogoutAsksAboutUnsavedEditsAndWaitsForTheAnswer) {
    DocumentWindow *window = openDocument("a.md", "# A\n");
    QTest::keyClicks(editorOf(window)->textView(), "edit");
    for (const auto &[button, mayEnd] : {std::pair{2, false}, std::pair{1, true}}) {
        // confirmLogout does not return before the question is answered, so the answer is
        // scheduled first and arrives while it waits. The init capture is there because a
        // structured binding cannot be captured directly in C++17.
        QTimer::singleShot(10, window, [this, button = button] { alerts->answer(button); });
        EXPECT_EQ(DocumentCommands::confirmLogout(*controller), mayEnd) << button;
        EXPECT_EQ(alerts->shown().constLast().parent, window);
        // Don't Save allows the session to end but closes nothing here, so the same window is
        // still open with its edits for the second round.
        EXPECT_EQ(controller->windows(), QList<DocumentWindow *>{window});
        EXPECT_TRUE(window->hasUnsavedEdits());
    }
    // Nothing unsaved: no question.
    window->model()->save(window);
    // The number of alerts so far is the base line; an unchanged number after the call means that
    // no question was put.
    const qsizetype asked = alerts->shown().size();
    EXPECT_TRUE(DocumentCommands::confirmLogout(*controller));
    EXPECT_EQ(alerts->shown().size(), asked);
}

TEST_F(MainMenuTest, TheOpenPanelStartsWhereTheUserWorks) {
    // No document yet: home.
    showWelcome();
    registry.trigger(ShellCommands::openDocumentId);
    ASSERT_EQ(dialogs->openPanels().size(), 1);
    EXPECT_EQ(dialogs->openPanels().constLast().request.directory, QDir::homePath());
    // An empty choice ends the panel without a file, so the next open command starts a new one.
    ASSERT_TRUE(dialogs->chooseOpen({}));
    // From a document window: its document's folder.
    DocumentWindow *window = openDocument("notes/a.md", "# A\n");
    registry.trigger(ShellCommands::openDocumentId);
    EXPECT_EQ(dialogs->openPanels().constLast().request.directory, dir.filePath("notes"));
    ASSERT_TRUE(dialogs->chooseOpen({}));
    // From the welcome window, after a document was opened: that last folder.
    window->closeConfirmed();
    showWelcome();
    registry.trigger(ShellCommands::openDocumentId);
    // No document window is open any more, so the folder must have been remembered from the
    // document opened before.
    EXPECT_EQ(dialogs->openPanels().constLast().request.directory, dir.filePath("notes"));
}

TEST_F(MainMenuTest, NewDocumentClosesTheWelcomeWindowButKeepsADocumentWindow) {
    DocumentWindow *document = openDocument("a.md", "# A\n");
    registry.trigger(ShellCommands::newDocumentId);
    // The new document gets a window of its own beside the first, which is not replaced although
    // it was active.
    ASSERT_EQ(controller->windows().size(), 2);
    EXPECT_TRUE(document->isVisible());

    showWelcome();
    registry.trigger(ShellCommands::newDocumentId);
    EXPECT_EQ(controller->windows().size(), 3);
    // Either outcome counts, since the window may be hidden for a moment before its deletion is
    // carried out.
    EXPECT_TRUE(waitUntil([&] { return welcome.isNull() || !welcome->isVisible(); }));
    EXPECT_TRUE(document->isVisible());
}

TEST_F(MainMenuTest, OpenMarkdownReplacesOnlyTheWelcomeWindow) {
    DocumentWindow *document = openDocument("a.md", "# A\n");
    registry.trigger(ShellCommands::openDocumentId);
    ASSERT_TRUE(dialogs->chooseOpen({fileUrl(write("b.md", "# B\n"))}));
    EXPECT_TRUE(document->isVisible());
    // Opening from a document window adds one: a.md stays and b.md joins it.
    EXPECT_EQ(controller->windows().size(), 2);

    showWelcome();
    registry.trigger(ShellCommands::openDocumentId);
    ASSERT_TRUE(dialogs->chooseOpen({fileUrl(write("c.md", "# C\n"))}));
    EXPECT_TRUE(waitUntil([&] { return welcome.isNull() || !welcome->isVisible(); }));
    // The count rises from 2 to 3 as c.md opens, and the window that went away is the welcome
    // window, which the controller does not count.
    EXPECT_EQ(controller->windows().size(), 3);
}

TEST_F(MainMenuTest, FindSearchesThePaneTheModeShowsAndNothingOverThePDFPreview) {
    DocumentWindow *window = openDocument("a.md", "# A\n");
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::make_shared<BlankPDFRenderer>());
    // Split shows both panes, and there the source is the one searched; the prompt's text tells
    // which pane was chosen.
    const std::pair<ReaderMode, const char *> modes[] = {
        {ReaderMode::read, "Find in Markdown"}, {ReaderMode::split, "Find in Source"}, {ReaderMode::source, "Find in Source"}};
    for (const auto &[mode, prompt] : modes) {
        window->reader()->setMode(mode);
        registry.trigger(MainMenu::findId);
        ASSERT_FALSE(alerts->shown().isEmpty()) << prompt;
        EXPECT_EQ(alerts->shown().constLast().request.messageText, prompt);
        // The prompt is dismissed before the next mode, so no question is left open when Find is
        // triggered again.
        alerts->answer(1);
    }
    const qsizetype asked = alerts->shown().size();
    registry.trigger(MainMenu::exportPDFId);
    ASSERT_NE(window->reader()->pdfHost(), nullptr);
    registry.trigger(MainMenu::findId);
    // With the preview on top neither pane is in view, so Find must leave the number of prompts as
    // it was.
    EXPECT_EQ(alerts->shown().size(), asked);
}

// Export PDF from a document window, through the real renderer and preview: Save PDF asks for a
// file in the document's folder, under the document's name.
TEST_F(MainMenuTest, SavePDFFromADocumentWindowStartsBesideTheDocumentUnderItsName) {
    controller->services().makePDFPreview = {}; // the window's own, not the fixture's stand-in
    // The folder and the file have different names, both with a space, so a mix-up of the two or
    // an escaped space would show in the panel's request.
    DocumentWindow *window = openDocument("Field trips/Field notes.md", "# Field notes\n\nOn paper\n");
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::make_shared<PDFExporter>());
    registry.trigger(MainMenu::exportPDFId);
    ASSERT_NE(window->reader()->pdfHost(), nullptr);
    QAbstractButton *save = nullptr;
    // The real renderer works in the background and the button is enabled only when it is done, so
    // this waits up to 60 seconds. The button is searched for anew each time because it may not
    // exist yet.
    ASSERT_TRUE(waitUntil([&] {
        save = window->reader()->pdfHost()->findChild<QAbstractButton *>("pdfSaveButton");
        return save && save->isEnabled() && save->isVisible();
    }, std::chrono::seconds(60)));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(dialogs->savePanels().size(), 1);
    const Platform::SavePanelRequest &panel = dialogs->savePanels().constLast().request;
    EXPECT_EQ(panel.directory, dir.filePath("Field trips"));
    EXPECT_EQ(panel.suggestedName, "Field notes.pdf");
    // Ends the panel without a file, so nothing is written.
    dialogs->chooseSave(std::nullopt);
}

TEST_F(MainMenuTest, OpenRecentListsTheFilesAndClearMenuEmptiesTheStore) {
    DocumentWindow *window = openDocument("first.md", "# 1\n");
    QMenu *recent = menuOf(window, "openRecentMenu");
    EXPECT_EQ(openedItems(recent), (QStringList{"first.md", "-", "Clear Menu"}));

    const QString second = write("Tom & Jerry.md", "# 2\n");
    // The latest file comes first, and its ampersand is doubled for the menu while the file name
    // stays as it is.
    recents->add(fileUrl(second));
    recent = menuOf(window, "openRecentMenu");
    EXPECT_EQ(openedItems(recent), (QStringList{"Tom && Jerry.md", "first.md", "-", "Clear Menu"}));
    recent->actions().constFirst()->trigger();
    ASSERT_EQ(controller->windows().size(), 2);
    EXPECT_EQ(editorOf(lastWindow())->text(), "# 2\n");

    // Opening the second file made its window active; the first is brought back before its own
    // menu is used.
    ASSERT_TRUE(activate(window));
    recent = menuOf(window, "openRecentMenu");
    QAction *clear = recent->actions().constLast();
    ASSERT_EQ(clear->objectName(), "clearRecentDocuments");
    clear->trigger();
    // Lets the menus replaced by the clearing be deleted before the menu is looked up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(recents->urls().isEmpty());
    // A second reader on the same file sees what was really stored. The fallback value tells a
    // missing key from an empty list, and the empty list is what is wanted.
    Platform::UserDefaults readBack(defaults->filePath());
    EXPECT_EQ(readBack.arrayForKey(RecentMarkdownStore::defaultsKey).value_or(QVariantList{"<absent>"}), QVariantList{});
    recent = menuOf(window, "openRecentMenu");
    EXPECT_EQ(openedItems(recent), QStringList{"No Recent Documents"});
    EXPECT_FALSE(recent->actions().constFirst()->isEnabled());
}

TEST_F(MainMenuTest, CopyRenderedHTMLPutsThePageOnTheClipboard) {
    openDocument("Page.md", "# Heading\n\nSome *text*.\n");
    registry.trigger(MainMenu::copyRenderedHTMLId);
    ASSERT_TRUE(clipboard->item().has_value());
    ASSERT_TRUE(clipboard->item()->html.has_value());
    EXPECT_TRUE(clipboard->item()->html->contains("<em>text</em>"));
    // The title comes from the file name Page.md and not from the heading in the text.
    EXPECT_TRUE(clipboard->item()->html->contains("<title>Page</title>"));
    // The plain text is the HTML source as well, so pasting into a text editor gives the markup.
    EXPECT_EQ(clipboard->item()->text, *clipboard->item()->html);
}

TEST_F(MainMenuTest, QuitAsksAboutUnsavedEditsAndCancelKeepsEverything) {
    DocumentWindow *window = openDocument("a.md", "# A\n");
    QTest::keyClicks(editorOf(window)->textView(), "x");
    registry.trigger(ShellCommands::quitId);
    ASSERT_EQ(alerts->pendingCount(), 1);
    alerts->answer(2);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(controller->windows().size(), 1);
    // The cursor of a newly opened document is at its start, so the typed x stands before the
    // heading.
    EXPECT_EQ(editorOf(window)->text(), "x# A\n");

    registry.trigger(ShellCommands::quitId);
    ASSERT_EQ(alerts->pendingCount(), 1);
    // Don't Save lets quitting go on: the windows are closed and the final callback has run
    // exactly once.
    alerts->answer(1);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(controller->windows().isEmpty());
}

TEST_F(MainMenuTest, TheWorkspaceItemCallsItsHookOnceFilled) {
    DocumentWindow *window = openDocument("a.md", "# A\n");
    QAction *item = window->findChild<QAction *>(MainMenu::openWorkspaceId);
    ASSERT_NE(item, nullptr);
    item->trigger(); // nothing yet
    int opened = 0;
    // The hook is set after the item was made and already triggered, so the item has to read it at
    // the moment it is chosen.
    mainMenu->openWorkspace = [&] { ++opened; };
    item->trigger();
    EXPECT_EQ(opened, 1);
}

TEST_F(MainMenuTest, WithoutTheOptionalFeaturesTheWorkspaceMenuOnlySaysSo) {
    // Has to happen before the window opens, because its menu is built with the services present
    // at that time.
    OptionalFeatureServices::setShared(nullptr);
    DocumentWindow *window = openDocument("a.md", "# A\n");
    QMenu *workspace = menuOf(window, "workspaceMenu");
    EXPECT_EQ(itemsOf(workspace), QStringList{"Workspace Features Unavailable"});
    ASSERT_EQ(workspace->actions().size(), 1);
    EXPECT_FALSE(workspace->actions().first()->isEnabled());
    EXPECT_EQ(window->findChild<QAction *>(MainMenu::openWorkspaceId), nullptr);
    // Services installed later (a bootstrap run) bring the item with the next registry change.
    OptionalFeatureServices::setShared(std::make_shared<OptionalFeatureServices>(
        std::make_shared<WorkspaceManager>(*defaults, QStringLiteral("KnowledgeWorkspaceBookmark"),
                                           Platform::Bookmark::standard()),
        *defaults));
    // Installing the services does not rebuild the menus by itself, so an otherwise empty registry
    // install provides the change that does.
    NubrellExtensionRegistry::install({}, {});
    ASSERT_TRUE(waitUntil([&] { return itemsOf(menuOf(window, "workspaceMenu")) == QStringList{"Open Workspace…"}; }));
}

TEST_F(MainMenuTest, TheWelcomeWindowCarriesTheMenuAndItsShortcutsWork) {
    showWelcome();
    QMenu *file = menuOf(welcome, "fileMenu");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(itemsOf(file).contains("New Document"));
    // One command on each key: Ctrl+O asks once, and a file that opens replaces the window.
    QTest::keyClick(welcome, Qt::Key_O, Qt::ControlModifier);
    // Exactly one panel: the menu item and the window must not both answer the key, nor block each
    // other as an ambiguous shortcut.
    ASSERT_EQ(dialogs->openPanels().size(), 1);
    ASSERT_TRUE(dialogs->chooseOpen({fileUrl(write("a.md", "# A\n"))}));
    EXPECT_EQ(controller->windows().size(), 1);
    EXPECT_TRUE(waitUntil([&] { return welcome.isNull() || !welcome->isVisible(); }));

    showWelcome();
    QTest::keyClick(welcome, Qt::Key_N, Qt::ControlModifier);
    // One window holds a.md from before, so the new document brings the count to 2.
    EXPECT_TRUE(waitUntil([&] { return controller->windows().size() == 2; }));
}

} // namespace

namespace {

// The menu bar over a document window and its File menu, in both appearances, for a person
// to look at; the bar sits above the reader's toolbar.
TEST_F(MainMenuTest, TheMenuBarSitsAboveTheDocumentInBothAppearances) {
    NubrellExtensionRegistry::install({}, {exporter("html", "HTML", "html"), exporter("docx", "Word Document", "docx")});
    recents->add(fileUrl(write("Tom & Jerry.md", "x")));
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        DocumentWindow *window = openDocument("Field notes.md", "# Field notes\n\nText.\n");
        ASSERT_TRUE(waitForPage(window));
        QMenuBar *bar = window->findChild<QMenuBar *>("mainMenuBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        // QRect's bottom is the last row inside the bar, so the reader starts at bottom plus 1
        // with neither gap nor overlap.
        EXPECT_EQ(window->reader()->geometry().top(), bar->geometry().bottom() + 1);
        TestSupport::grab(*window, TestSupport::appearanceName(appearance));
        QMenu *file = menuOf(window, "fileMenu");
        // popup returns at once, while exec would wait for a choice and hold the test.
        file->popup(window->mapToGlobal(QPoint(0, bar->height())));
        ASSERT_TRUE(waitUntil([&] { return file->isVisible(); }));
        TestSupport::grab(*file, "file-" + TestSupport::appearanceName(appearance));
        file->hide();
        window->close();
    }
}

} // namespace

namespace {

// The welcome window as the program makes it, with its menu bar: the content keeps 1280 × 800
// under the filled bar, and the bar shows the appearance's ground and ink, light and dark.
TEST_F(MainMenuTest, TheWelcomeWindowsMenuBarFollowsTheAppearanceAboveAFullSizeContent) {
    ApplicationPalette::follow();
    struct Following {
        ~Following() { ApplicationPalette::stopFollowing(); }
    } following;
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    showWelcome();
    QMenuBar *bar = welcome->findChild<QMenuBar *>("mainMenuBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->height(), 10);
    // The bar's height is added to the window and not taken from the content; a bar 24 high would
    // make the window 824 high.
    EXPECT_EQ(welcome->size(), QSize(1280, 800 + bar->height()));
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        SCOPED_TRACE(TestSupport::appearanceName(appearance).toStdString());
        // The appearance changes while the window is open, so this also covers an existing menu
        // bar taking on new colours.
        forced.set(appearance);
        const QImage shot = TestSupport::grab(*welcome, TestSupport::appearanceName(appearance));
        // actionGeometry is relative to the bar, so it is shifted by the bar's position to match
        // the grabbed window.
        const QRect file = bar->actionGeometry(menuOf(welcome, "fileMenu")->menuAction()).translated(bar->pos());
        const QColor ground = TestSupport::groundOf(shot, file);
        EXPECT_EQ(ground, CorvaneAppearance::color(CorvaneAppearance::Role::shell, appearance));
        const QColor ink = TestSupport::inkOf(shot, file);
        // Smoothed letter edges rarely reach the exact colour, so each channel may be off by up to
        // 16; the contrast must still be at least 4.5, the WCAG AA value for normal text.
        EXPECT_LE(TestSupport::channelDistance(ink, CorvaneAppearance::color(CorvaneAppearance::Role::ink, appearance)), 16)
            << ink.name().toStdString();
        EXPECT_GE(TestSupport::contrastRatio(ink, ground), 4.5);
    }
    // Alt and the underlined letter open the menu.
    QTest::keyClick(welcome, Qt::Key_W, Qt::AltModifier);
    QMenu *workspace = menuOf(welcome, "workspaceMenu");
    EXPECT_TRUE(waitUntil([&] { return workspace->isVisible(); }));
    workspace->hide();
}

} // namespace

namespace {

// A window without the menu bar (settings, workspace) still answers the main menu's keys.
TEST_F(MainMenuTest, TheMainMenusKeysActInAWindowWithoutTheMenuBar) {
    int settingsShown = 0;
    // Takes the place of the settings command that did nothing, so that pressing its key can be
    // counted.
    registry.set({ShellCommands::settingsId, "Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma), [&] { ++settingsShown; }});
    QWidget settings;
    settings.setObjectName("settingsStandIn");
    mainMenu->attachShortcuts(&settings);
    mainMenu->attachShortcuts(&settings); // once per window, or each key would be ambiguous
    ASSERT_TRUE(activate(&settings));
    struct Case {
        const char *name;
        Qt::Key key;
        std::function<bool()> happened;
    };
    // The checks look at running totals, so the order matters: Ctrl+N makes the first window, and
    // Ctrl+Q comes last. Its count of 1 also shows that the new, untouched document raised no
    // question.
    const Case cases[] = {
        {"Ctrl+N", Qt::Key_N, [&] { return controller->windows().size() == 1; }},
        {"Ctrl+O", Qt::Key_O, [&] { return dialogs->openPanels().size() == 1; }},
        {"Ctrl+,", Qt::Key_Comma, [&] { return settingsShown == 1; }},
        {"Ctrl+Q", Qt::Key_Q, [&] { return quits == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The document window made by Ctrl+N takes the activation, so the plain window needs it
        // back before the next key.
        ASSERT_TRUE(activate(&settings));
        QTest::keyClick(&settings, c.key, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil(c.happened));
    }
}

} // namespace
