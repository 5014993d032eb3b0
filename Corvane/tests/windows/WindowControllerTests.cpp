/*
 * Runs the window controller over the fixture's fakes: files are written to a test folder, opened,
 * edited with simulated keys, saved and closed, and the outcome is read from the window list, the
 * recorded alerts and panels, the recent list and the disk. Alerts and panels do not block: a test
 * starts an action, finds the recorded request, answers it, and the action continues from there. A
 * closed window is deleted later by the event loop, so tests hold it in a QPointer and wait for
 * null. The logout and hand-over tests add a private session bus.
 */
#include "WindowsFixture.h"

#include "WebTestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"
#include "document/PreviewWebViewController.h"
#include "web/HardenedPage.h"

#include "DBusTestSupport.h"
#include "StandInInhibitPortal.h"
#include "desktop/LogoutInhibitor.h"
#include "document/DocumentModel.h"
#include "document/EditorViewController.h"
#include "document/ReaderControls.h"
#include "document/ReaderWindowViewController.h"
#include "document/SourceTextView.h"
#include "document/TitleFlasher.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <unistd.h>

using TestSupport::waitUntil;

namespace {

class WindowControllerTest : public WindowsFixture {};

TEST_F(WindowControllerTest, AFileOpensInAWindowWithItsTextAndPage) {
    // The space in the folder name and the capital in the extension are deliberate inputs: the
    // path has to survive the trip through a URL, and the title has to lose an extension that is
    // not in lower case.
    const QString path = write("My Notes/Notes.Markdown", "# Notes\n\nFirst *line*.\n");
    ASSERT_TRUE(controller->open(fileUrl(path), true));
    ASSERT_EQ(controller->windows().size(), 1);
    DocumentWindow *window = lastWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(TestSupport::shownTitle(*window), "Notes");
    EXPECT_EQ(window->windowFilePath(), path);
    EXPECT_EQ(editorOf(window)->text(), "# Notes\n\nFirst *line*.\n");
    EXPECT_EQ(editorOf(window)->currentURL(), fileUrl(path));
    EXPECT_EQ(window->reader()->controls()->mode(), ReaderMode::read);
    EXPECT_EQ(window->minimumSize(), QSize(720, 480));
    ASSERT_TRUE(waitForPage(window));
    EXPECT_TRUE(pageText(window).contains("First line."));
    EXPECT_EQ(recents->urls(), QList<QUrl>{fileUrl(path)});
    EXPECT_TRUE(alerts->shown().isEmpty());
    // The read's own access has ended; the editor holds its access until the window goes.
    EXPECT_EQ(bookmarks->started(fileUrl(path)), bookmarks->stopped(fileUrl(path)) + 1);
    // The balance can be checked only after the object is gone, because the editor's access ends
    // with the window and the deletion comes after close returns.
    QPointer<DocumentWindow> closing = window;
    window->close();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    EXPECT_TRUE(bookmarks->balanced());
}

TEST_F(WindowControllerTest, TitlesDropOnlyTheLastExtension) {
    // "a.b.md" loses only ".md" and keeps "a.b", while ".md" has nothing before its dot and stays
    // whole, so a title is never empty in these cases.
    const std::pair<const char *, const char *> cases[] = {
        {"README", "README"}, {"a.b.md", "a.b"}, {"Trip.mdown", "Trip"}, {".md", ".md"}};
    for (const auto &[name, title] : cases) {
        ASSERT_TRUE(controller->open(fileUrl(write(name, "x")), true)) << name;
        EXPECT_EQ(TestSupport::shownTitle(*lastWindow()), title) << name;
    }
}

TEST_F(WindowControllerTest, TheSameFileTwiceGivesTwoWindowsAndClosingOneKeepsTheOther) {
    const QString path = write("a.md", "# A\n");
    ASSERT_TRUE(controller->open(fileUrl(path), true));
    ASSERT_TRUE(controller->open(fileUrl(path), true));
    ASSERT_EQ(controller->windows().size(), 2);
    QPointer<DocumentWindow> first = controller->windows().at(0);
    DocumentWindow *second = controller->windows().at(1);
    EXPECT_NE(first.data(), second);
    // The controller's list drops the window as soon as close returns, which the next line checks
    // before any event loop turn; the object itself disappears later.
    EXPECT_TRUE(first->close());
    EXPECT_EQ(controller->windows(), QList<DocumentWindow *>{second});
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(editorOf(second)->text(), "# A\n");
}

TEST_F(WindowControllerTest, AnUnreadableFileAlertsAndDropsTheRecentEntryOnlyWhenShowingErrors) {
    struct Case {
        const char *name;
        std::function<QString()> make;
        QString reason;
    };
    // Each row makes its bad path only when the loop reaches it. The loop then opens it twice,
    // first silently, which must leave both the alerts and the recent entry alone, then with
    // errors shown, which must add one alert and drop the entry.
    const Case cases[] = {
        {"invalid UTF-8", [&] { return write("latin1.md", "caf\xe9\n"); }, "It isn’t UTF-8 text."},
        {"FIFO", [&] { return dir.makeFifo("p.md"); }, "It isn’t a regular file."},
        {"folder", [&] { QDir(dir.path()).mkpath("x.md"); return dir.filePath("x.md"); }, "It is a folder."},
        {"over 64 MiB",
         [&] {
             // Setting the size grows the file without composing 64 MiB of text. 64 × 1024 × 1024
             // + 1 is 67,108,865 bytes, one byte past 64 MiB.
             QFile big(write("big.md", "# Big\n"));
             EXPECT_TRUE(big.resize(64 * 1024 * 1024 + 1));
             return big.fileName();
         },
         "It is larger than 64 MiB."},
        {"no permission",
         [&] {
             const QString path = write("secret.md", "# Secret\n");
             // Leaves the owner write permission only, so the file exists but cannot be opened for
             // reading. As it exists, the row still goes through the balance check at the end of
             // the loop.
             QFile::setPermissions(path, QFile::WriteOwner);
             return path;
         },
         "You don’t have permission to read it."},
        // Last: a missing file is asked for access that is never granted, so no stop follows
        // and the fake is unbalanced from then on.
        {"missing", [&] { return dir.filePath("gone.md"); }, "There is no such file."},
    };
    for (const Case &c : cases) {
        const QString path = c.make();
        // Permissions do not keep the superuser out: that row runs in the child below.
        if (c.reason.contains("permission") && ::geteuid() == 0)
            continue;
        const QUrl url = fileUrl(path);
        // An entry to drop: the list keeps paths whether or not they can be read.
        recents->add(url);
        ASSERT_TRUE(recents->urls().contains(url)) << c.name;

        // Alerts pile up over the rows, so each row compares with the count it started from.
        const int shownBefore = int(alerts->shown().size());
        // The time limit matters most for the FIFO: an ordinary blocking open for reading waits
        // until a writer turns up, and here none ever does.
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(controller->open(url, false)) << c.name;
        EXPECT_LT(timer.elapsed(), 2000) << c.name;
        EXPECT_EQ(alerts->shown().size(), shownBefore) << c.name;
        EXPECT_TRUE(recents->urls().contains(url)) << c.name;

        EXPECT_FALSE(controller->open(url, true)) << c.name;
        ASSERT_EQ(alerts->shown().size(), shownBefore + 1) << c.name;
        const Platform::AlertRequest &alert = alerts->shown().constLast().request;
        EXPECT_EQ(alert.messageText, "Unable to Open Markdown File") << c.name;
        EXPECT_EQ(alert.informativeText, path + "\n\n" + c.reason) << c.name;
        EXPECT_EQ(alert.modality, Platform::AlertRequest::Modality::application) << c.name;
        EXPECT_FALSE(recents->urls().contains(url)) << c.name;
        EXPECT_TRUE(controller->windows().isEmpty()) << c.name;
        // Access that never started (a missing file) is not stopped.
        if (QFileInfo::exists(path))
            EXPECT_TRUE(bookmarks->balanced()) << c.name;
        else
            EXPECT_EQ(bookmarks->stopped(url), 0) << c.name;
    }
    if (::geteuid() == 0) {
        // The child runs this same test as another user, so the permission row is no longer
        // skipped and no further child is started. The test is named by a string, which has to
        // follow any renaming of the suite or the test.
        QByteArray output;
        EXPECT_TRUE(TestSupport::passesAsNobody(
            "WindowControllerTest.AnUnreadableFileAlertsAndDropsTheRecentEntryOnlyWhenShowingErrors", output))
            << output.constData();
    }
}

TEST_F(WindowControllerTest, NewWindowsFitTheAvailableScreen) {
    struct Case {
        QRect available;
        QRect expected;
    };
    // The size is at most 1280 × 800 and leaves 12 points free on each side, and the frame is
    // centred. For 1440 × 875 the full size fits: x is (1440 − 1280) / 2 = 80 and y is 37.5,
    // rounded to 38. For 1024 × 743 starting at y 25, the size is 1024 − 24 = 1000 by 743 − 24 =
    // 719, placed at 12 and 25 + 12 = 37.
    const Case cases[] = {
        {QRect(0, 0, 1440, 875), QRect(80, 38, 1280, 800)},
        {QRect(0, 25, 1024, 743), QRect(12, 37, 1000, 719)},
        {QRect(100, 0, 2560, 1415), QRect(740, 308, 1280, 800)},
        {QRect(0, 0, 800, 800), QRect(12, 12, 776, 776)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkdownPreviewWindowController::fittedFrame(c.available), c.expected) << c.available.width();
    // The offscreen screen is 800 × 800.
    ASSERT_TRUE(controller->open(fileUrl(write("a.md", "x")), true));
    EXPECT_EQ(lastWindow()->geometry(), QRect(12, 12, 776, 776));
}

TEST_F(WindowControllerTest, ANewDocumentOpensInSplitModeAndBecomesUntitled) {
    DocumentWindow *window = controller->newDocument();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TestSupport::shownTitle(*window), "New Document");
    EXPECT_EQ(window->reader()->controls()->mode(), ReaderMode::split);
    EXPECT_EQ(editorOf(window)->text(), "");
    EXPECT_FALSE(editorOf(window)->currentURL().has_value());
    // The rename comes from a delayed timer. The first title could be checked above because no
    // event loop turn had yet run since the window was made.
    EXPECT_TRUE(waitUntil([&] { return TestSupport::shownTitle(*window) == "Untitled"; }));
    EXPECT_TRUE(recents->urls().isEmpty());

    // Closed before it is renamed: the rename never comes, neither to it nor to another window
    // (this one, titled anew meanwhile as a save under a name would).
    window->setDocumentTitle(QStringLiteral("Field notes"));
    QPointer<DocumentWindow> early = controller->newDocument();
    early->close();
    EXPECT_TRUE(waitUntil([&] { return early.isNull(); }));
    EXPECT_EQ(controller->windows(), QList<DocumentWindow *>{window});
    // A timer started after the closed window's rename would have been: once it fires, that
    // rename has had its time.
    bool past = false;
    // A precise timer is needed because Qt's default coarse timers may be off by some percent of
    // the interval, and firing early would end the wait before the moment it is meant to pass.
    QTimer::singleShot(MarkdownPreviewWindowController::untitledDelayMs + 1, Qt::PreciseTimer, window, [&] { past = true; });
    ASSERT_TRUE(waitUntil([&] { return past; }));
    EXPECT_EQ(controller->windows(), QList<DocumentWindow *>{window});
    // A late rename would replace this title. Had the window still been called "Untitled", the
    // same rename would have left no trace.
    EXPECT_EQ(TestSupport::shownTitle(*window), "Field notes");
}

TEST_F(WindowControllerTest, TheScratchpadIsOneWindowOnOneFileWrittenOnlyOnSave) {
    const QString folder = dataDir.filePath("share/Corvane");
    const QString file = folder + "/Scratchpad.md";
    DocumentWindow *window = controller->openScratchpad();
    ASSERT_NE(window, nullptr);
    // Opening the scratchpad prepares its folder, so a later save has a place to write to, but the
    // file itself does not appear until that save.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(TestSupport::shownTitle(*window), "Scratchpad");
    EXPECT_EQ(window->reader()->controls()->mode(), ReaderMode::split);
    // The editor is bound to the scratchpad's URL even though no file is there yet, which is why
    // saveFile below writes at once without a save panel to answer.
    EXPECT_EQ(editorOf(window)->currentURL(), fileUrl(file));
    EXPECT_EQ(window->windowFilePath(), QString()) << "the scratchpad's window represents no file";
    EXPECT_EQ(controller->openScratchpad(), window);
    EXPECT_EQ(controller->windows().size(), 1);

    QTest::keyClicks(editorOf(window)->textView(), "jot");
    editorOf(window)->saveFile();
    ASSERT_TRUE(QFileInfo::exists(file));
    // Unlike a document opened by path, the scratchpad stays out of the recent list even after it
    // was saved.
    EXPECT_TRUE(recents->urls().isEmpty());
    QPointer<DocumentWindow> closed = window;
    window->close();
    ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));

    // The first window had to be gone before this call: the controller returns an open scratchpad
    // window as it is, and the text would then prove nothing about the file.
    DocumentWindow *again = controller->openScratchpad();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(editorOf(again)->text(), "jot");
    EXPECT_EQ(controller->windows().size(), 1);
}

TEST_F(WindowControllerTest, TheOpenPanelReplacesAWindowOnlyWhenTheChosenFileOpened) {
    const QString good = write("good.md", "# Good\n");
    const QString bad = write("bad.md", "\xff\xfe");
    // A plain widget is enough here, since the controller takes whatever widget is to be replaced,
    // and this one has no edits to ask about.
    QWidget welcome;
    welcome.show();
    struct Case {
        const char *name;
        QList<QUrl> chosen;
        bool replacedCloses;
        int windows;
    };
    // The rows share the welcome widget, so the row that closes it has to come last; the ones
    // before it check that it is still visible.
    const Case cases[] = {
        {"cancelled", {}, false, 0},
        {"file that fails", {fileUrl(bad)}, false, 0},
        {"file that opens", {fileUrl(good)}, true, 1},
    };
    for (const Case &c : cases) {
        controller->openDocument(&welcome);
        ASSERT_EQ(dialogs->openPanels().size(), 1) << c.name;
        const Platform::OpenPanelRequest request = dialogs->openPanels().constLast().request;
        EXPECT_EQ(request.title, "Open Markdown File");
        EXPECT_EQ(request.allowedExtensions, MarkdownPreviewWindowController::markdownExtensions);
        EXPECT_FALSE(request.allowsMultipleSelection);
        EXPECT_FALSE(request.chooseDirectories);
        EXPECT_EQ(dialogs->openPanels().constLast().parent, nullptr);
        ASSERT_TRUE(dialogs->chooseOpen(c.chosen));
        EXPECT_EQ(welcome.isVisible(), !c.replacedCloses) << c.name;
        EXPECT_EQ(controller->windows().size(), c.windows) << c.name;
        // A new fake for each row keeps the panel count at one. The fixture's pointer and the
        // controller's service must change together, or the test would watch a fake that the
        // controller no longer calls.
        dialogs = std::make_shared<Platform::FakeFileDialogs>();
        controller->services().fileDialogs = dialogs;
    }
}

TEST_F(WindowControllerTest, ALinkedFileThatCannotBeReadAsksForAccessAndAMissingOneBeeps) {
    ASSERT_TRUE(controller->open(fileUrl(write("start.md", "x")), true));
    DocumentWindow *from = lastWindow();
    const QString latin = write("sub/latin.md", "caf\xe9");
    const QString good = write("sub/good.md", "# Good\n");

    // Nothing exists at this path, so access could not help: the controller beeps and shows
    // neither a panel nor an alert.
    controller->openLinkedDocument(fileUrl(dir.filePath("sub/none.md")), from);
    EXPECT_EQ(beep->count(), 1);
    EXPECT_TRUE(dialogs->openPanels().isEmpty());

    // This file exists but is not valid UTF-8. From a link, a failed read leads to the access
    // panel instead of the error alert that open shows, with the panel attached to the window that
    // held the link.
    controller->openLinkedDocument(fileUrl(latin), from);
    EXPECT_TRUE(alerts->shown().isEmpty());
    ASSERT_EQ(dialogs->openPanels().size(), 1);
    const auto &panel = dialogs->openPanels().constFirst();
    EXPECT_EQ(panel.parent, from);
    EXPECT_EQ(panel.request.title, "Allow Access to Linked Markdown File");
    EXPECT_EQ(panel.request.message, "Choose latin.md to open this link.");
    EXPECT_EQ(panel.request.directory, QFileInfo(latin).absolutePath());
    EXPECT_EQ(panel.request.selectedFile, "latin.md");
    EXPECT_EQ(controller->windows().size(), 1);
    // The user may choose another file than the one proposed.
    ASSERT_TRUE(dialogs->chooseOpen({fileUrl(good)}));
    ASSERT_EQ(controller->windows().size(), 2);
    EXPECT_EQ(editorOf(lastWindow())->text(), "# Good\n");

    // A readable file opens straight away, even without a source window, so the panel count stays
    // at the one from before. The file already has a window and gets another.
    controller->openLinkedDocument(fileUrl(good), nullptr);
    EXPECT_EQ(controller->windows().size(), 3);
    EXPECT_EQ(dialogs->openPanels().size(), 1);
}

// Closing a window with unsaved edits asks first.
TEST_F(WindowControllerTest, ClosingWithUnsavedEditsAsks) {
    // The values are the positions of the buttons in the alert, as they are passed to answer. They
    // also name the files, so each row works on a file of its own: 2.md, 1.md and 0.md.
    enum Answer { save = 0, dontSave = 1, cancel = 2 };
    struct Case {
        const char *name;
        Answer answer;
        bool closes;
        QByteArray onDisk;
    };
    const Case cases[] = {
        {"Cancel", cancel, false, "Text\n"},
        {"Don't Save", dontSave, true, "Text\n"},
        {"Save", save, true, "More Text\n"},
    };
    for (const Case &c : cases) {
        const QString path = write(QString("%1.md").arg(int(c.answer)), "Text\n");
        ASSERT_TRUE(controller->open(fileUrl(path), true));
        QPointer<DocumentWindow> window = lastWindow();
        // The cursor goes to the start so that typing "More " before "Text" gives exactly "More
        // Text", the content that the Save row expects on disk.
        window->reader()->setMode(ReaderMode::source);
        SourceTextView *text = editorOf(window)->textView();
        text->moveCursor(QTextCursor::Start);
        QTest::keyClicks(text, "More ");
        ASSERT_TRUE(window->hasUnsavedEdits());

        // Close returns false in all three rows, even where the window goes in the end: the
        // question is only asked here, and the answer finishes the close later.
        EXPECT_FALSE(window->close()) << c.name;
        ASSERT_EQ(alerts->pendingCount(), 1) << c.name;
        const Platform::FakeAlerts::Shown &asked = alerts->shown().constLast();
        EXPECT_EQ(asked.parent, window.data());
        ASSERT_EQ(asked.request.buttons.size(), 3);
        EXPECT_EQ(asked.request.buttons[0].text, "Save");
        EXPECT_EQ(asked.request.buttons[1].text, "&Don’t Save") << "Alt+D chooses it";
        EXPECT_EQ(asked.request.buttons[2].text, "Cancel");
        EXPECT_EQ(asked.request.buttons[2].role, Platform::AlertButton::Role::reject);
        alerts->answer(c.answer);
        if (c.closes) {
            EXPECT_TRUE(waitUntil([&] { return window.isNull(); })) << c.name;
        } else {
            EXPECT_TRUE(window->isVisible()) << c.name;
            EXPECT_EQ(editorOf(window)->text(), "More Text\n") << c.name;
            EXPECT_TRUE(controller->windows().contains(window.data()));
        }
        // In the closing rows the file is read only after the window is gone, so a save started by
        // the answer is already over.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.onDisk) << c.name;
    }
}

TEST_F(WindowControllerTest, SavingAnUntitledDocumentOnCloseGoesThroughTheSavePanel) {
    // This document has no URL yet, so answering Save cannot write at once and leads to a save
    // panel first.
    QPointer<DocumentWindow> window = controller->newDocument();
    QTest::keyClicks(editorOf(window)->textView(), "draft");
    window->close();
    ASSERT_TRUE(alerts->answer(0));
    // A cancelled panel keeps the window and its text.
    ASSERT_TRUE(dialogs->chooseSave(std::nullopt));
    EXPECT_FALSE(window.isNull());
    EXPECT_EQ(editorOf(window)->text(), "draft");

    // The cancelled panel ended the whole close. Closing again starts from the beginning, with a
    // new alert to answer before the second panel.
    window->close();
    ASSERT_TRUE(alerts->answer(0));
    const QString chosen = dir.filePath("draft.md");
    ASSERT_TRUE(dialogs->chooseSave(fileUrl(chosen)));
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "draft");
}

TEST_F(WindowControllerTest, QuittingAsksEveryWindowWithEditsAndStopsAtCancel) {
    // The unedited window is never asked about: the alerts below belong to the other two. It still
    // counts among the three that remain after Cancel.
    ASSERT_TRUE(controller->open(fileUrl(write("clean.md", "x")), true));
    DocumentWindow *first = controller->newDocument();
    DocumentWindow *second = controller->newDocument();
    QTest::keyClicks(editorOf(first)->textView(), "one");
    QTest::keyClicks(editorOf(second)->textView(), "two");

    // Kept optional so that "not answered yet" differs from a refusal; the callback must not run
    // while a window is still waiting for its answer.
    std::optional<bool> mayQuit;
    controller->confirmCloseAll([&](bool ok) { mayQuit = ok; });
    ASSERT_EQ(alerts->pendingCount(), 1);
    EXPECT_EQ(alerts->shown().constLast().parent, first);
    // Don't Save in the first window brings up the question for the second, so only one alert is
    // pending at a time. Button 2 is Cancel and ends the round with false.
    alerts->answer(1);
    ASSERT_EQ(alerts->pendingCount(), 1);
    EXPECT_EQ(alerts->shown().constLast().parent, second);
    alerts->answer(2);
    ASSERT_TRUE(mayQuit.has_value());
    EXPECT_FALSE(*mayQuit);
    EXPECT_EQ(controller->windows().size(), 3);

    // The cancelled quit kept no decision: the first window asks again.
    mayQuit.reset();
    controller->confirmCloseAll([&](bool ok) { mayQuit = ok; });
    ASSERT_EQ(alerts->pendingCount(), 1);
    EXPECT_EQ(alerts->shown().constLast().parent, first);
    alerts->answer(1);
    ASSERT_EQ(alerts->pendingCount(), 1);
    EXPECT_EQ(alerts->shown().constLast().parent, second);
    // Edits in the first window while the second asks are asked about before the quit goes on.
    QTest::keyClicks(editorOf(first)->textView(), "more");
    // Don't Save in the second window would complete the round, but the first window was edited
    // after its own answer. That answer no longer covers its text, so it is asked again and the
    // callback still waits.
    alerts->answer(1);
    ASSERT_EQ(alerts->pendingCount(), 1);
    EXPECT_EQ(alerts->shown().constLast().parent, first);
    EXPECT_FALSE(mayQuit.has_value());
    alerts->answer(1);
    ASSERT_TRUE(mayQuit.value_or(false));
    // May follow only a confirmed round. The windows still hold unsaved text, and the answers just
    // given let them close without a new question.
    controller->closeAll();
    EXPECT_EQ(alerts->pendingCount(), 0);
    EXPECT_TRUE(controller->windows().isEmpty());
}

TEST_F(WindowControllerTest, AfterACancelledQuitEveryCloseAsksAboutTheEditsThen) {
    const QString path = write("a.md", "A\n");
    ASSERT_TRUE(controller->open(fileUrl(path), true));
    QPointer<DocumentWindow> first = lastWindow();
    DocumentWindow *second = controller->newDocument();
    // Typing at the end puts "one" after the line break, so the saved file reads "A", a line
    // break, then "one".
    editorOf(first)->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editorOf(first)->textView(), "one");
    QTest::keyClicks(editorOf(second)->textView(), "two");

    // Quit: Save in the first window, Cancel in the second.
    std::optional<bool> mayQuit;
    controller->confirmCloseAll([&](bool ok) { mayQuit = ok; });
    // Button 0 is Save, and it writes the first file at once. The Cancel that follows in the
    // second window stops the quit but does not take that write back.
    ASSERT_TRUE(alerts->answer(0));
    ASSERT_TRUE(alerts->answer(2));
    // The default of true makes a callback that never ran fail here too, not only one that allowed
    // the quit.
    EXPECT_FALSE(mayQuit.value_or(true));
    EXPECT_EQ(TestSupport::fileContents(path), "A\none");

    // More text in the first window: closing it asks, Cancel keeps window and text.
    QTest::keyClicks(editorOf(first)->textView(), " more");
    // The list of shown alerts keeps the answered ones as well, so the new question is counted
    // from here, while the pending count covers only those still open.
    const int asked = int(alerts->shown().size());
    EXPECT_FALSE(first->close());
    ASSERT_EQ(alerts->pendingCount(), 1);
    EXPECT_EQ(alerts->shown().size(), asked + 1);
    EXPECT_EQ(alerts->shown().constLast().parent, first);
    ASSERT_TRUE(alerts->answer(2));
    EXPECT_TRUE(controller->windows().contains(first));
    EXPECT_EQ(editorOf(first)->text(), "A\none more");

    // Don't Save closes it and leaves the file as last saved.
    EXPECT_FALSE(first->close());
    ASSERT_TRUE(alerts->answer(1));
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(TestSupport::fileContents(path), "A\none");
}

TEST_F(WindowControllerTest, TheTitleCarriesTheModifiedMarkUntilUndoReturnsToTheSavedText) {
    // Qt reads "[*]" in a window title as the place for the modified mark. A file name that
    // contains it has to be escaped for the title, or the characters would vanish and the mark
    // would appear in the middle of the name.
    const struct Case {
        const char *file;
        QString clean, edited;
    } cases[] = {
        {"Notes.md", "Notes", "Notes*"},
        // A mark of the file's own name shows as written.
        {"a[*]b.md", "a[*]b", "a[*]b*"},
        {"end[*].md", "end[*]", "end[*]*"},
    };
    for (const Case &c : cases) {
        const QString path = write(c.file, "# N\n");
        ASSERT_TRUE(controller->open(fileUrl(path), true)) << c.file;
        DocumentWindow *window = lastWindow();
        EXPECT_EQ(TestSupport::shownTitle(*window), c.clean) << c.file;
        QTest::keyClicks(editorOf(window)->textView(), "x");
        EXPECT_EQ(TestSupport::shownTitle(*window), c.edited) << c.file;
        EXPECT_TRUE(window->isWindowModified()) << c.file;
        // Undo takes the document back to its saved state, so the mark goes without a save having
        // happened.
        window->model()->textDocument()->undo();
        EXPECT_EQ(TestSupport::shownTitle(*window), c.clean) << c.file;
        // A fresh edit gives the save something to write. The title then shows the confirmation
        // for a moment and must return to the clean name without the mark.
        QTest::keyClicks(editorOf(window)->textView(), "y");
        window->model()->save(window);
        EXPECT_EQ(TestSupport::shownTitle(*window), "✓ Saved") << c.file;
        EXPECT_TRUE(waitUntil([&] { return TestSupport::shownTitle(*window) == c.clean; })) << c.file;
        window->closeConfirmed();
    }
}

TEST_F(WindowControllerTest, AReplacingOpenAsksAboutTheReplacedWindowsEdits) {
    ASSERT_TRUE(controller->open(fileUrl(write("a.md", "A\n")), true));
    QPointer<DocumentWindow> replaced = lastWindow();
    QTest::keyClicks(editorOf(replaced)->textView(), "edit");
    controller->openDocument(replaced);
    ASSERT_TRUE(dialogs->chooseOpen({fileUrl(write("b.md", "B\n"))}));
    // The chosen file opens first and the old window is asked to close afterwards, so both exist
    // while the question is pending. Cancel therefore leaves two windows and does not undo the
    // open.
    ASSERT_EQ(controller->windows().size(), 2);
    ASSERT_EQ(alerts->pendingCount(), 1);
    EXPECT_EQ(alerts->shown().constLast().parent, replaced);
    ASSERT_TRUE(alerts->answer(2));
    EXPECT_TRUE(controller->windows().contains(replaced));
    // The cursor of a newly opened document is at its start, hence the typed text comes before the
    // "A".
    EXPECT_EQ(editorOf(replaced)->text(), "editA\n");
}

// A scratchpad file that is there but cannot be read is never bound to a window, so no save
// can replace it.
TEST_F(WindowControllerTest, AnUnreadableScratchpadShowsTheErrorAndOpensNoWindow) {
    const QString file = dataDir.filePath("share/Corvane/Scratchpad.md");
    const struct Case {
        const char *name;
        // Returns nothing, unlike the file makers further up, because ASSERT_TRUE can be used only
        // in a function returning void.
        std::function<void()> make;
        QString reason;
    } cases[] = {
        {"Latin-1", [&] { dataDir.write("share/Corvane/Scratchpad.md", "caf\xe9\n"); }, "It isn’t UTF-8 text."},
        {"encoded surrogate", [&] { dataDir.write("share/Corvane/Scratchpad.md", "a\xED\xA0\x80z\n"); },
         "It isn’t UTF-8 text."},
        {"over 64 MiB",
         [&] {
             QFile big(dataDir.write("share/Corvane/Scratchpad.md", "# Big\n"));
             ASSERT_TRUE(big.resize(64 * 1024 * 1024 + 7));
         },
         "It is larger than 64 MiB."},
    };
    for (const Case &c : cases) {
        c.make();
        // Taken after the bad file is in place, so the comparison at the end shows that the failed
        // open neither rewrote nor emptied it.
        const QByteArray before = TestSupport::fileContents(file);
        const int shown = int(alerts->shown().size());
        EXPECT_EQ(controller->openScratchpad(), nullptr) << c.name;
        EXPECT_TRUE(controller->windows().isEmpty()) << c.name;
        ASSERT_EQ(alerts->shown().size(), shown + 1) << c.name;
        EXPECT_EQ(alerts->shown().constLast().request.messageText, "Unable to Open Markdown File") << c.name;
        EXPECT_EQ(alerts->shown().constLast().request.informativeText, file + "\n\n" + c.reason) << c.name;
        // Compared as a plain truth value so that a failure does not print two contents of more
        // than 64 MiB.
        EXPECT_TRUE(TestSupport::fileContents(file) == before) << c.name;
    }
}

// The desktop is told not to log out while edits are unsaved, through the portal on a bus of the
// test's own; saving and discarding release it.
TEST_F(WindowControllerTest, TheLogoutInhibitorIsHeldWhileEditsAreUnsaved) {
    TestSupport::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    TestSupport::ServiceThread services;
    TestSupport::StandInInhibitPortal *portal = TestSupport::StandInInhibitPortal::start(bus, services);
    ASSERT_NE(portal, nullptr);
    MarkdownPreviewWindowController::Environment withPortal = environment();
    withPortal.logoutInhibitor = std::make_shared<Platform::PortalLogoutInhibitor>(bus.connect());
    // The fixture's controller was built from an environment without this inhibitor, so it is
    // replaced before a window is opened.
    controller = std::make_unique<MarkdownPreviewWindowController>(withPortal);
    const auto inhibitors = [&] { return portal->inhibitors(); };
    // A released request stays in the portal's list and is only marked closed. This therefore
    // counts those in force, while the size of the list counts all that were ever made.
    const auto held = [&] {
        const auto all = inhibitors();
        return std::count_if(all.begin(), all.end(), [](const auto &i) { return !i.closed; });
    };

    const QString path = write("Plans.md", "# Plans\n");
    ASSERT_TRUE(controller->open(fileUrl(path), true));
    QPointer<DocumentWindow> window = lastWindow();
    QTest::keyClicks(editorOf(window)->textView(), "x");
    // The request travels over the bus to a service on another thread, so its arrival has to be
    // waited for and cannot be checked right after the key press.
    ASSERT_TRUE(waitUntil([&] { return held() == 1; }));
    EXPECT_EQ(inhibitors()[0].flags, 1u) << "the portal's logout flag";
    EXPECT_TRUE(inhibitors()[0].reason.contains("“Plans”")) << inhibitors()[0].reason.toStdString();

    window->model()->save(window);
    ASSERT_TRUE(waitUntil([&] { return held() == 0; }));

    QTest::keyClicks(editorOf(window)->textView(), "y");
    // Editing after a save takes a new inhibitor and does not revive the released one: one is
    // held, two have been made.
    ASSERT_TRUE(waitUntil([&] { return held() == 1 && inhibitors().size() == 2; }));
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(alerts->answer(1));
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
    EXPECT_TRUE(waitUntil([&] { return held() == 0; }));
    // Closing with Don't Save released the second one and asked for no third.
    EXPECT_EQ(inhibitors().size(), 2);
}

TEST_F(WindowControllerTest, EveryWindowGetsItsMenuBarBeforeItShows) {
    QList<bool> visibleWhenAttached;
    // Records the state at the moment of the call, since every window is visible by the end of the
    // test. Three entries also show that the hook ran once for each of the three ways to get a
    // window.
    controller->attachMenuBar = [&](DocumentWindow *window) { visibleWhenAttached.append(window->isVisible()); };
    controller->newDocument();
    controller->openScratchpad();
    ASSERT_TRUE(controller->open(fileUrl(write("a.md", "x")), true));
    EXPECT_EQ(visibleWhenAttached, (QList<bool>{false, false, false}));
}

} // namespace

namespace {

// A document window in both appearances: the window around the page takes the appearance's
// colours and the page its paper. The shots are kept for a person to look at.
TEST_F(WindowControllerTest, ADocumentWindowLooksRightInBothAppearances) {
    using Role = CorvaneAppearance::Role;
    const QString path = write("Field notes.md", "# Field notes\n\nA paragraph of *notes*.\n\n## Next\n\nMore.\n");
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        SCOPED_TRACE(TestSupport::appearanceName(appearance).toStdString());
        // The window opens after the appearance is forced, and the expected colour is looked up
        // while it is still in force, so each round is compared with its own colours.
        ASSERT_TRUE(controller->open(fileUrl(path), true));
        DocumentWindow *window = lastWindow();
        ASSERT_TRUE(waitForPage(window));
        // A loaded page may still be waiting for its fonts, and a shot taken before they arrive
        // could show text that is about to change.
        ASSERT_TRUE(TestSupport::waitForScript(previewOf(window)->page(), "document.fonts.status === 'loaded'"));
        const QImage shot = TestSupport::grab(*window, TestSupport::appearanceName(appearance));
        EXPECT_EQ(TestSupport::pixel(shot, {4, 4}), CorvaneAppearance::color(Role::shell)) << "toolbar";
        // Edited in Split: the title the window manager draws carries the modified mark.
        window->reader()->setMode(ReaderMode::split);
        editorOf(window)->textView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editorOf(window)->textView(), "An edit.");
        EXPECT_EQ(TestSupport::shownTitle(*window), "Field notes*");
        TestSupport::grab(*window, TestSupport::appearanceName(appearance) + "-edited");
        // The edit is still unsaved, so a plain close would put up the question and keep the
        // window for the next round.
        window->closeConfirmed();
    }
}

} // namespace

#include "DBusTestSupport.h"
#include "app/NubrellAppDelegate.h"
#include "app/SingleInstance.h"

#include <QDBusPendingCall>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// Files handed to the application: the Markdown ones open, in the order given, each in its own
// window; others are skipped silently; one that cannot be read alerts and stops no other.
TEST_F(WindowControllerTest, HandedFilesOpenWhenTheyHaveAMarkdownExtension) {
    int hotKeyStarts = 0;
    // The second argument starts the hot key. It must run once when launching finishes, not when
    // the delegate is made.
    NubrellAppDelegate delegate(*controller, [&] { ++hotKeyStarts; });
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(hotKeyStarts, 1);
    EXPECT_FALSE(NubrellAppDelegate::applicationShouldOpenUntitledFile());
    // Of these six, a.txt, README and the web address are skipped without a word. bad.mkd has a
    // Markdown extension, so it is tried and alerts. NOTES.MD and a.Markdown open, which gives the
    // count of 2 and shows that the case of the extension does not matter.
    const QList<QUrl> handed = {fileUrl(write("NOTES.MD", "one")),  fileUrl(write("a.txt", "no")),
                                fileUrl(write("README", "no")),     fileUrl(write("bad.mkd", "\xff")),
                                fileUrl(write("a.Markdown", "two")), QUrl("https://example.org/x.md")};
    std::optional<int> opened;
    delegate.open(handed, [&](int count) { opened = count; });
    EXPECT_TRUE(controller->windows().isEmpty()) << "the files open from the event loop";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(*opened, 2);
    QStringList texts;
    for (DocumentWindow *window : controller->windows())
        texts.append(editorOf(window)->text());
    EXPECT_EQ(texts, (QStringList{"one", "two"}));
    EXPECT_EQ(alertMessages(), QStringList{"Unable to Open Markdown File"});
    EXPECT_EQ(alerts->shown().constFirst().request.informativeText, handed[3].toLocalFile() + "\n\nIt isn’t UTF-8 text.");
}

// Thousands of missing files handed over the bus in one call: one alert naming the first few and
// counting the rest, and the event loop turns between every two files (counted by a probe that
// runs once a turn, so a load on the machine cannot fail it; a hand-over that opened them all in
// one go would leave the probe a turn or two).
TEST_F(WindowControllerTest, ThousandsOfMissingFilesOverTheBusEndInOneAlertWhileTheProgramAnswers) {
    TestSupport::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    NubrellAppDelegate delegate(*controller, {});
    SingleInstance instance(bus.connect());
    // The instance has to own the service name before the call is sent, as the name is what the
    // bus uses to find the receiver.
    ASSERT_EQ(instance.claim({}), SingleInstance::Role::primary);
    std::optional<int> opened;
    // Together with the unset result this marks the span that the probe counts: turns before the
    // call arrives or after the last file say nothing about the hand-over.
    bool handedOver = false;
    instance.onOpen = [&](const QStringList &paths) {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        handedOver = true;
        delegate.open(urls, [&](int count) { opened = count; });
    };
    QStringList missing;
    for (int i = 0; i < 3000; ++i)
        missing.append(dir.filePath(QStringLiteral("gone/%1.md").arg(i)));
    // A recent document among them leaves the list, in one write of the settings for them all.
    recents->add(fileUrl(missing[7]));
    // Created after the recent entry was added, so that write is not counted and only those caused
    // by the hand-over remain.
    QSignalSpy writes(defaults.get(), &Platform::UserDefaults::changed);
    QDBusMessage call = QDBusMessage::createMethodCall(SingleInstance::serviceName, SingleInstance::objectPath,
                                                       SingleInstance::serviceName, QStringLiteral("Open"));
    call << missing;
    QDBusConnection sender = bus.connect();
    // Sender and receiver live on this same thread. A blocking call would stop the event loop that
    // has to deliver the message, so the call is asynchronous and its reply is collected at the
    // end.
    const QDBusPendingCall pending = sender.asyncCall(call);

    int turns = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        if (handedOver && !opened)
            ++turns;
    });
    // An interval of zero makes the timer fire each time the event loop comes round, which turns
    // the count into a count of turns.
    probe.start(0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return opened.has_value(); }, std::chrono::seconds(120)));
    probe.stop();
    // Half of 3,000 is 1,500, far above the turn or two that opening everything in one go would
    // leave, and well below the expected one a file.
    EXPECT_GE(turns, missing.size() / 2); // about one a file; the order of timers within a turn may shift it by one
    EXPECT_EQ(*opened, 0);
    EXPECT_TRUE(controller->windows().isEmpty());
    ASSERT_EQ(alerts->shown().size(), 1);
    const Platform::AlertRequest &alert = alerts->shown().constFirst().request;
    EXPECT_EQ(alert.messageText, "Unable to Open Markdown File");
    QStringList expected;
    // The fixed sentence below rests on this limit: 3,000 files with 2,995 left over means 5 named
    // ones, so a change to the constant needs a change to that text.
    for (int i = 0; i < MarkdownPreviewWindowController::shownOpenFailures; ++i)
        expected.append(missing[i] + " — There is no such file.");
    EXPECT_EQ(alert.informativeText, expected.join('\n') + "\n\nAnd 2,995 more files.");
    // The recent entry was the file with index 7, beyond the five that the alert names, so files
    // that are only counted are dropped from the list as well.
    EXPECT_TRUE(recents->urls().isEmpty());
    // The signal reports changes to other settings too, so only those for the recent list's key
    // are counted.
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                            [](const QList<QVariant> &args) { return args.value(0) == RecentMarkdownStore::defaultsKey; }),
              1);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pending.isFinished(); }));
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    // The handler captures locals by reference, and some of them are destroyed before the instance
    // is, so it is cleared while they still exist.
    instance.onOpen = nullptr;
}

} // namespace
