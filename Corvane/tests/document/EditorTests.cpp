/*
 * Drives the Markdown editor as a user would, in a real window on scratch files, with fakes for
 * beeps, alerts, save panels and file access. Most tests load a document, give the editor its URL,
 * send key presses to the text view and then compare the file's bytes, the text or the fakes'
 * records. Others check geometry: line numbers in the gutter, insets, and the spacing of rows as
 * keys, clicks and scrolling see it. Text loaded by code must leave the editor unmodified, and a
 * failed save must leave the file, the text and the URL as they were.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"
#include "document/EditorViewController.h"
#include "document/SourceLineGutter.h"
#include "document/SourceTextView.h"
#include "document/SplitPaneHeader.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeBookmark.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeSystemBeep.h"
#include "foundation/CorvaneError.h"
#include "foundation/UserDefaults.h"
#include "recents/RecentMarkdownStore.h"
#include "tests/support/DocumentTestServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>
#include <utility>
#include <vector>

#include <sys/mount.h>

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so it cannot pass for a
// file that is rightly empty.
QByteArray readBack(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class EditorTest : public ::testing::Test {
protected:
    // The services have to be complete before the editor is built from them. The window is shown
    // because focus, visibility and layout, which many of the tests measure, depend on it.
    void SetUp() override {
        services.beep = beep;
        services.alerts = alerts;
        services.fileDialogs = dialogs;
        services.bookmarks = bookmarks;
        services.recents = &store;
        window.resize(600, 400);
        // The window is the parent and deletes the editor, so the fixture keeps just a plain
        // pointer.
        editor = new EditorViewController(services, &window);
        editor->setGeometry(0, 0, 600, 400);
        window.show();
    }

    std::shared_ptr<Platform::FakeSystemBeep> beep = std::make_shared<Platform::FakeSystemBeep>();
    std::shared_ptr<Platform::FakeAlerts> alerts = std::make_shared<Platform::FakeAlerts>();
    std::shared_ptr<Platform::FakeFileDialogs> dialogs = std::make_shared<Platform::FakeFileDialogs>();
    DocumentServices services = TestSupport::documentServices();
    // Saves and waits for the outcome; a save-as answers its panel with the file (or cancels).
    bool save(std::optional<QString> chosen = std::nullopt) {
        // Set at once when the editor already has a file to write to. If it is still empty after
        // the call, a save panel is open and gets answered below.
        std::optional<bool> outcome;
        editor->saveFile([&](bool saved) { outcome = saved; });
        if (!outcome)
            dialogs->chooseSave(chosen ? std::optional<QUrl>(QUrl::fromLocalFile(*chosen)) : std::nullopt);
        // A save that never reported an outcome counts as not saved.
        return outcome.value_or(false);
    }
    // Returns the message of every alert shown so far, oldest first, and not just those of errors.
    QStringList errors() const {
        QStringList out;
        for (const auto &shown : alerts->shown())
            out.append(shown.request.messageText);
        return out;
    }
    TestSupport::ScratchDir settings;
    Platform::UserDefaults defaults{settings.filePath("defaults.json")};
    std::shared_ptr<Platform::FakeBookmark> bookmarks = std::make_shared<Platform::FakeBookmark>();
    RecentMarkdownStore store{defaults, bookmarks};
    const QList<QUrl> &recents() const { return store.urls(); }
    // Declared after the services and the store, so it is destroyed before them, and the editor
    // inside it goes while what it was given still exists.
    QWidget window;
    EditorViewController *editor = nullptr;
    TestSupport::ScratchDir dir;
};

// Adds whole lines until ten mebibytes are reached, so the result runs over by less than one line
// and never ends inside a multi-byte character or a CRLF pair. The extra line in the reserved size
// covers that overrun.
QByteArray tenMegabytes() {
    QByteArray line = "Line with **bold**, `code`, \xE2\x80\x94 a dash and \xF0\x9F\x98\x80.\r\n";
    QByteArray bytes;
    bytes.reserve(10 * 1024 * 1024 + line.size());
    while (bytes.size() < 10 * 1024 * 1024)
        bytes += line;
    return bytes;
}

// Opening a file and saving it without an edit writes the bytes that were read.
TEST_F(EditorTest, SavingUneditedTextWritesTheBytesThatWereRead) {
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"lf", "# Title\n\nText\n"},
        {"crlf", "# Title\r\n\r\nText\r\n"},
        {"cr", "one\rtwo\r"},
        {"noFinalNewline", "one\ntwo"},
        {"byteOrderMark", "\xEF\xBB\xBF# Title\r\nText"},
        {"astral", "\xF0\x9F\x98\x80\xF0\x9D\x84\x9E x\n"},
        {"lineSeparatorNbsp", "a\xE2\x80\xA8" "b\xC2\xA0" "c\n"},
        {"empty", ""},
        {"tenMegabytes", tenMegabytes()},
    };
    // One editor serves all cases in turn, so each load must also replace the ending and the byte
    // order mark remembered from the case before.
    for (const Case &c : cases) {
        const QString path = dir.write(QString::fromLatin1(c.name) + ".md", c.bytes);
        editor->setDocumentText(DocumentText::read(path));
        editor->setURL(QUrl::fromLocalFile(path));
        ASSERT_TRUE(save()) << c.name;
        // Compared as a plain condition, which keeps the ten megabyte case from being printed in
        // full when it fails.
        EXPECT_TRUE(readBack(path) == c.bytes) << c.name;
    }
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(EditorTest, MixedEndingsAreSavedWithTheFirstLinesEnding) {
    const QString path = dir.write("mixed.md", "a\r\nb\nc\rd");
    editor->setDocumentText(DocumentText::read(path));
    editor->setURL(QUrl::fromLocalFile(path));
    ASSERT_TRUE(save());
    // The CRLF of the first line replaces the lone LF and CR. The last line had no break and must
    // not gain one.
    EXPECT_EQ(readBack(path), QByteArray("a\r\nb\r\nc\r\nd"));
}

TEST_F(EditorTest, TypedTextIsSavedWithTheFilesEnding) {
    const QString path = dir.write("notes.md", "\xEF\xBB\xBFone\r\ntwo");
    editor->setDocumentText(DocumentText::read(path));
    editor->setURL(QUrl::fromLocalFile(path));
    // textCursor() returns a copy, so moving it changes nothing on screen until it is set back.
    QTextCursor cursor = editor->textView()->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->textView()->setTextCursor(cursor);
    editor->textView()->setFocus();
    QTest::keyClick(editor->textView(), Qt::Key_Return);
    QTest::keyClicks(editor->textView(), QStringLiteral("three"));
    EXPECT_TRUE(editor->isModified());
    ASSERT_TRUE(save());
    // The Return key added a line break inside the editor, which is written as CRLF because the
    // file uses that; the mark is kept too.
    EXPECT_EQ(readBack(path), QByteArray("\xEF\xBB\xBFone\r\ntwo\r\nthree"));
    EXPECT_FALSE(editor->isModified());
}

TEST_F(EditorTest, OnlyUserEditsReportTextChanges) {
    int changes = 0;
    // Counts calls, so the two typed letters must give two reports and setText() none.
    editor->onTextChange = [&] { ++changes; };
    editor->setText(QStringLiteral("set by code\n"));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor->isModified());
    editor->textView()->setFocus();
    QTest::keyClicks(editor->textView(), QStringLiteral("ab"));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(editor->isModified());
    // Loading leaves the cursor at the start, which is why the typed letters come before the text.
    EXPECT_EQ(editor->text(), QStringLiteral("abset by code\n"));
}

// The gutter numbers the lines it shows, whatever part of the document is on screen.
TEST_F(EditorTest, GutterLabelsFollowTheVisibleLines) {
    // The gutter is shown only with the split chrome turned on.
    editor->setSplitChrome(true);
    struct Case {
        const char *name;
        QString text;
        QStringList firstLabels;
    };
    const Case cases[] = {
        {"empty", QString(), {"1"}},
        {"finalLineFeed", QStringLiteral("a\nb\n"), {"1", "2", "3"}},
        {"noFinalLineFeed", QStringLiteral("a\nb"), {"1", "2"}},
        {"finalCarriageReturn", QStringLiteral("a\rb\r"), {"1", "2", "3"}},
        {"wrappedParagraph", QString(QStringLiteral("word ")).repeated(200) + QStringLiteral("\nnext"), {"1", "2"}},
    };
    for (const Case &c : cases) {
        editor->setText(c.text);
        QStringList texts;
        for (const auto &label : editor->gutter()->currentLabels())
            texts.append(label.text);
        EXPECT_EQ(texts, c.firstLabels) << c.name;
    }
    // A wrapped line gets one number at its first row; the next line's number is rows further down.
    editor->setText(QString(QStringLiteral("word ")).repeated(200) + QStringLiteral("\nnext"));
    const auto labels = editor->gutter()->currentLabels();
    ASSERT_EQ(labels.size(), 2);
    const qreal row = QFontMetricsF(editor->textView()->font()).lineSpacing();
    EXPECT_GT(labels[1].top - labels[0].top, 3 * row);
}

TEST_F(EditorTest, GutterStartsWithTheTopmostVisibleLine) {
    editor->setSplitChrome(true);
    QStringList lines;
    for (int i = 1; i <= 3000; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    editor->setText(lines.join(QLatin1Char('\n')));
    QScrollBar *bar = editor->textView()->verticalScrollBar();
    // QPlainTextEdit scrolls by lines: the scroll value is the first visible line's index.
    for (int topLine : {1, 120, 1000, 2990}) {
        bar->setValue(topLine - 1);
        const auto labels = editor->gutter()->currentLabels();
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.front().text, QString::number(std::min(topLine, bar->maximum() + 1))) << topLine;
        // Labels count from 1 and blocks from 0.
        const QTextBlock block = editor->textView()->document()->findBlockByNumber(labels.front().text.toInt() - 1);
        // cursorRect() uses the viewport's coordinates, while a label's top is in the text view's,
        // so the viewport's own offset is added before the two are compared.
        const QRect cursor = editor->textView()->cursorRect(QTextCursor(block));
        // Aligned with its line: one pixel below the line's top, in the text view's coordinates.
        EXPECT_NEAR(labels.front().top, editor->textView()->viewport()->y() + cursor.top() + 1, 3) << topLine;
        // A label sits one pixel below the top of its line, so this says that the last numbered
        // line begins no lower than the gutter's bottom edge.
        EXPECT_LE(labels.back().top - 1, editor->gutter()->height());
        // An upper bound: the rows that would fit at the font's bare line spacing, plus two for
        // lines cut off at the top and the bottom. The rows are really set further apart, so fewer
        // are expected.
        EXPECT_LE(labels.size(), editor->gutter()->height() / QFontMetricsF(editor->textView()->font()).lineSpacing() + 2);
    }
}

TEST(SourceLineGutterLabels, OnlyLinesMeetingTheGutterAreLabelled) {
    using Line = SourceTextView::VisibleLine;
    using Label = SourceLineGutter::Label;
    // The function takes lines as number, top and height, and needs no editor or window, so the
    // limits can be tested with exact figures.
    struct Case {
        const char *name;
        QList<Line> lines;
        qreal height;
        QList<Label> labels;
    };
    const Case cases[] = {
        {"none", {}, 100, {}},
        {"allInside", {{7, 0, 20}, {8, 20, 20}}, 100, {{"7", 1}, {"8", 21}}},
        {"partlyAbove", {{7, -15, 20}, {8, 5, 20}}, 100, {{"7", -14}, {"8", 6}}},
        {"wholyAbove", {{7, -25, 20}, {8, -5, 20}}, 100, {{"8", -4}}},
        {"belowBottom", {{1000, 90, 20}, {1001, 110, 20}}, 100, {{"1000", 91}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SourceLineGutter::labels(c.lines, c.height), c.labels) << c.name;
    }
}

TEST_F(EditorTest, SplitChromeShowsHeaderAndGutterAndMovesTheText) {
    editor->setText(QStringLiteral("text"));
    struct Case {
        bool split;
        int header;
        bool gutter;
        int textInset; // at each side
    };
    // On, off and on again, so that the last step catches anything left behind by turning the
    // chrome off.
    for (const Case &c : {Case{true, 57, true, 51}, Case{false, 0, false, 22}, Case{true, 57, true, 51}}) {
        editor->setSplitChrome(c.split);
        // Lets pending layout work finish before sizes and positions are read.
        QApplication::processEvents();
        EXPECT_EQ(editor->header()->height(), c.header);
        EXPECT_EQ(editor->gutter()->isVisible(), c.gutter);
        const QRect cursor = editor->textView()->cursorRect(QTextCursor(editor->textView()->document()));
        SourceTextView *text = editor->textView();
        // The cursor at the start of the document marks the text's left edge. It is relative to
        // the viewport, hence the added offset.
        EXPECT_NEAR(text->viewport()->x() + cursor.left(), c.textInset, 1) << c.split;
        const int margin = int(text->document()->documentMargin());
        // The free space at the right is the gap between viewport and widget plus the document's
        // own margin. QRect::right() is the last pixel inside, so one is added to get the edge.
        EXPECT_EQ(text->width() - (text->viewport()->geometry().right() + 1) + margin, c.textInset) << "trailing";
        // Measured inside the text view, so the top inset stays at 23 with or without the 57 pixel
        // header above it.
        EXPECT_NEAR(text->viewport()->y() + cursor.top(), 23, 1);
    }
}

// Matching ignores case. In this text "markdown" starts at 0, 13 and 26, and "one" at 9.
TEST_F(EditorTest, FindSelectsTheNextMatchWrappingOnce) {
    editor->setText(QStringLiteral("Markdown one markdown two MARKDOWN"));
    struct Case {
        const char *name;
        int selectFrom;
        int selectTo;
        QString needle;
        int expectedStart; // -1: no match
    };
    // The search begins behind the current selection. With 0 to 8 selected the next match is at
    // 13; with the last one, 26 to 34, selected it wraps round to 0. "onlyMatchAgain" wraps back
    // to the match already selected, which counts as found.
    const Case cases[] = {
        {"forwardFromStart", 0, 0, QStringLiteral("markdown"), 0},
        {"afterTheSelection", 0, 8, QStringLiteral("MarkDown"), 13},
        {"lastToFirst", 26, 34, QStringLiteral("markdown"), 0},
        {"onlyMatchAgain", 9, 12, QStringLiteral("one"), 9},
        {"wrapsBackward", 20, 20, QStringLiteral("one"), 9},
        {"noMatch", 3, 3, QStringLiteral("absent"), -1},
    };
    for (const Case &c : cases) {
        QTextCursor cursor(editor->textView()->document());
        cursor.setPosition(c.selectFrom);
        // KeepAnchor leaves the first position in place, so the two calls together select the
        // range.
        cursor.setPosition(c.selectTo, QTextCursor::KeepAnchor);
        editor->textView()->setTextCursor(cursor);
        const int beeps = beep->count();
        EXPECT_EQ(editor->find(c.needle), c.expectedStart >= 0) << c.name;
        const QTextCursor after = editor->textView()->textCursor();
        if (c.expectedStart < 0) {
            // A failed search beeps exactly once and leaves the user's selection where it was.
            EXPECT_EQ(beep->count(), beeps + 1) << c.name;
            EXPECT_EQ(after.selectionStart(), c.selectFrom) << c.name;
            EXPECT_EQ(after.selectionEnd(), c.selectTo) << c.name;
        } else {
            EXPECT_EQ(beep->count(), beeps) << c.name;
            EXPECT_EQ(after.selectionStart(), c.expectedStart) << c.name;
            EXPECT_EQ(after.selectionEnd(), c.expectedStart + c.needle.size()) << c.name;
        }
    }
}

TEST_F(EditorTest, FindPanelAsksAndSearches) {
    editor->setText(QStringLiteral("alpha beta"));
    struct Case {
        int button; // 0 Find, 1 Cancel
        QString text;
        int selectionStart;
        int beeps;
    };
    // The steps build on each other. The first selects "beta" at 6, and the cancelled, empty and
    // failed searches after it must leave the selection there. The beep count is a running total:
    // only the failed search for "gamma" adds to it, an empty text does not.
    for (const Case &c : {Case{0, QStringLiteral("BETA"), 6, 0}, Case{1, QStringLiteral("alpha"), 6, 0},
                          Case{0, QString(), 6, 0}, Case{0, QStringLiteral("gamma"), 6, 1}}) {
        editor->showFindPanel();
        ASSERT_TRUE(alerts->answer(c.button, c.text));
        EXPECT_EQ(editor->textView()->textCursor().selectionStart(), c.selectionStart) << c.text.toStdString();
        EXPECT_EQ(beep->count(), c.beeps) << c.text.toStdString();
    }
    const Platform::AlertRequest &request = alerts->shown().front().request;
    EXPECT_EQ(request.messageText, QStringLiteral("Find in Source"));
    EXPECT_EQ(request.informativeText, QStringLiteral("Enter text to find in the Markdown source."));
    // Fatal, because the size is read through the optional on the next line.
    ASSERT_TRUE(request.textField);
    EXPECT_EQ(request.textField->size, QSize(260, 24));
    ASSERT_EQ(request.buttons.size(), 2);
    EXPECT_EQ(request.buttons[0].text, QStringLiteral("Find"));
    EXPECT_EQ(request.buttons[1].text, QStringLiteral("Cancel"));
    EXPECT_EQ(request.modality, Platform::AlertRequest::Modality::application);
}

TEST_F(EditorTest, SaveAsWritesTheFileAndRecordsIt) {
    std::vector<std::optional<QUrl>> urls;
    editor->onURLChange = [&](const std::optional<QUrl> &url) { urls.push_back(url); };
    editor->setText(QStringLiteral("# New\n"));

    // The cancelled panel comes first: it must report failure and leave neither a URL nor a recent
    // document behind.
    EXPECT_FALSE(save(std::nullopt));
    EXPECT_FALSE(editor->currentURL());
    EXPECT_TRUE(recents().isEmpty());
    ASSERT_EQ(dialogs->savePanels().size(), 1);
    EXPECT_EQ(dialogs->savePanels()[0].request.suggestedName, QStringLiteral("Untitled.md"));
    EXPECT_EQ(dialogs->savePanels()[0].request.directory, QDir::homePath()) << "no folder of its own yet";
    EXPECT_EQ(dialogs->savePanels()[0].request.defaultSuffix, QStringLiteral("md"));
    EXPECT_EQ(dialogs->savePanels()[0].parent, nullptr);

    const QString chosenFile = dir.filePath("New.md");
    ASSERT_TRUE(save(chosenFile));
    EXPECT_EQ(readBack(chosenFile), QByteArray("# New\n"));
    EXPECT_EQ(editor->currentURL(), QUrl::fromLocalFile(chosenFile));
    // One notice in total, so the cancelled attempt did not send any.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], QUrl::fromLocalFile(chosenFile));
    EXPECT_EQ(recents(), QList<QUrl>{QUrl::fromLocalFile(chosenFile)});
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"New.md"});

    // A plain save writes in place and leaves the recent documents alone.
    editor->textView()->setFocus();
    QTest::keyClicks(editor->textView(), QStringLiteral("x"));
    ASSERT_TRUE(save());
    EXPECT_EQ(readBack(chosenFile), QByteArray("x# New\n"));
    EXPECT_EQ(recents().size(), 1);
    EXPECT_EQ(urls.size(), 1u);
    // Still the two panels from before, so the plain save did not ask for a place.
    EXPECT_EQ(dialogs->savePanels().size(), 2);
}

// The fake counts how often access to each file was started and stopped. After every step, starts
// minus stops must be one for the file being edited and zero for the other.
TEST_F(EditorTest, TheEditorHoldsAccessToItsFileOnly) {
    const QUrl first = QUrl::fromLocalFile(dir.write("first.md", "1\n"));
    const QUrl second = QUrl::fromLocalFile(dir.write("second.md", "2\n"));
    struct Step {
        std::optional<QUrl> url;
        int firstStarted, firstStopped, secondStarted, secondStopped;
    };
    // Setting the same URL again starts access anew and stops the earlier one, giving 2 and 1, so
    // one stays held. Moving to the second file ends the first at 2 and 2, and setting no URL ends
    // the second at 1 and 1.
    for (const Step &s : {Step{first, 1, 0, 0, 0}, Step{first, 2, 1, 0, 0}, Step{second, 2, 2, 1, 0},
                          Step{std::nullopt, 2, 2, 1, 1}, Step{second, 2, 2, 2, 1}}) {
        editor->setURL(s.url);
        EXPECT_EQ(editor->securityScopedURL(), s.url);
        EXPECT_EQ(bookmarks->started(first), s.firstStarted);
        EXPECT_EQ(bookmarks->stopped(first), s.firstStopped);
        EXPECT_EQ(bookmarks->started(second), s.secondStarted);
        EXPECT_EQ(bookmarks->stopped(second), s.secondStopped);
    }
    // Releasing the editor ends the access it holds.
    delete editor;
    // Deleting a child widget also removes it from its parent, so the window will not delete it a
    // second time.
    editor = nullptr;
    EXPECT_TRUE(bookmarks->balanced());
}

TEST_F(EditorTest, SavingKeepsASymlinkAndTheFilesMode) {
    const QString target = dir.write("real.md", "old\n");
    // Nothing is granted to group or others, which makes it noticeable if the save created a new
    // file with default permissions.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const QString link = dir.filePath("link.md");
    ASSERT_TRUE(QFile::link(target, link));
    editor->setDocumentText(DocumentText::read(link));
    editor->setURL(QUrl::fromLocalFile(link));
    editor->textView()->setFocus();
    QTest::keyClicks(editor->textView(), QStringLiteral("new "));
    ASSERT_TRUE(save());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBack(target), QByteArray("new old\n"));
    // Qt reports the owner's rights and those of the current user as separate flags, so the two
    // that were set come back as four.
    EXPECT_EQ(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// A read-only file system refuses even root, so the failure is real.
class ReadOnlyFolder {
public:
    // Mounts a small in-memory file system over an existing folder. Without the privilege to do so
    // the call fails, and this is just remembered so that the test can skip itself.
    explicit ReadOnlyFolder(const QString &path) : m_path(QFile::encodeName(path)) {
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=1m") == 0;
    }
    // A separate step, because the test first needs to put a file into the folder while it can
    // still be written to.
    bool remountReadOnly() {
        return ::mount("tmpfs", m_path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0;
    }
    // Unmounts only what was mounted here. The detaching form works even while something in the
    // folder is still in use.
    ~ReadOnlyFolder() {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

TEST_F(EditorTest, SavingIntoAReadOnlyFolderReportsAndLosesNothing) {
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A local object, so the mount is gone before the fixture's scratch folder is cleaned up.
    ReadOnlyFolder mount(folder);
    if (!mount.mounted())
        GTEST_SKIP() << "mounting a file system needs CAP_SYS_ADMIN";
    const QString path = folder + "/doc.md";
    {
        // The inner block closes the file before the remount, because Linux refuses to turn a file
        // system read-only while a file on it is open for writing.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    ASSERT_TRUE(mount.remountReadOnly());

    editor->setDocumentText(DocumentText::read(path));
    editor->setURL(QUrl::fromLocalFile(path));
    editor->textView()->setFocus();
    QTest::keyClicks(editor->textView(), QStringLiteral("edit "));
    // The failed save must raise one alert naming the file and leave the old contents on disk, the
    // edit in the editor and the document marked as modified.
    EXPECT_FALSE(save());
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].contains(path)) << errors()[0].toStdString();
    EXPECT_EQ(readBack(path), QByteArray("kept\n"));
    EXPECT_EQ(editor->text(), QStringLiteral("edit kept\n"));
    EXPECT_TRUE(editor->isModified());

    // Save-as into the same folder fails the same way and the document keeps its file.
    const QString chosenFile = folder + "/copy.md";
    // Started directly instead of through save(), so that the open panel's request can be looked
    // at before it is answered.
    std::optional<bool> outcome;
    editor->saveAs([&](bool saved) { outcome = saved; });
    // The panel starts in the document's folder with its name.
    EXPECT_EQ(dialogs->savePanels().constLast().request.directory, folder);
    EXPECT_EQ(dialogs->savePanels().constLast().request.suggestedName, QFileInfo(path).fileName());
    ASSERT_TRUE(dialogs->chooseSave(QUrl::fromLocalFile(chosenFile)));
    EXPECT_EQ(outcome, false);
    // The list keeps growing, so this is the first failure plus one new one.
    EXPECT_EQ(errors().size(), 2);
    EXPECT_EQ(editor->currentURL(), QUrl::fromLocalFile(path));
    EXPECT_TRUE(recents().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(chosenFile));
}

} // namespace

namespace {

// The insertion point is the blue role, light and dark, where Qt would draw it in the ink.
TEST_F(EditorTest, TheInsertionPointIsBlue) {
    editor->setText(QStringLiteral("Some text"));
    SourceTextView *text = editor->textView();
    // Qt shows the insertion point only in a widget that has focus, which needs an active window.
    window.activateWindow();
    text->setFocus();
    QTextCursor at(text->document());
    at.setPosition(4);
    text->setTextCursor(at);
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        SCOPED_TRACE(TestSupport::appearanceName(appearance).toStdString());
        TestSupport::ForcedAppearance forced(appearance);
        const QColor blue = CorvaneAppearance::color(CorvaneAppearance::Role::blue);
        // It blinks: look while it shows.
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            const QImage shot = TestSupport::grab(*text->viewport(), TestSupport::appearanceName(appearance));
            // Widened by one pixel on each side, so a small difference between the reported and
            // the painted position does not matter.
            const QRect caret = text->cursorRect().adjusted(-1, 0, 1, 0);
            // At least as many near-blue pixels as the cursor is high, which is what a bar one
            // pixel wide over the full height gives. The tolerance of 8 allows for slight
            // blending.
            return text->hasFocus() && TestSupport::pixelsNear(shot, caret, blue, 8) >= caret.height();
        })) << "a blue bar the line's height";
    }
}

} // namespace

// Every two lines are the font's line height plus 5 px apart, between lines and between the
// wrapped rows of one line alike; the keys, the cursor and clicks all follow those rows.
class EditorLineSpacingTest : public EditorTest {
protected:
    // Three short lines, then a paragraph wrapping to several rows, then one more line.
    void SetUp() override {
        // The base fixture has to run first, because it creates the editor used here.
        EditorTest::SetUp();
        // The block numbers the tests rely on are 0 to 2 for the short lines, 3 for the wrapped
        // paragraph and 4 for the last line.
        editor->setText(QStringLiteral("first\nsecond\nthird\n") + QString(QStringLiteral("word ")).repeated(60) +
                        QStringLiteral("\nlast"));
        text = editor->textView();
        window.activateWindow();
        text->setFocus();
        text->moveCursor(QTextCursor::Start);
    }

    // The expected distance from the top of one row to the next. The font's spacing is rounded up
    // to whole pixels first, so a spacing of 16.4 would give 17 + 5 = 22.
    qreal pitch() const { return std::ceil(QFontMetricsF(text->font()).lineSpacing()) + 5; }
    // The cursor's row: its block, and its row within the block.
    std::pair<int, int> row() const {
        const QTextCursor cursor = text->textCursor();
        const QTextLayout *layout = cursor.block().layout();
        // A block's layout holds one line per wrapped row, so the position within the block leads
        // to the row the cursor is on.
        return {cursor.blockNumber(), layout->lineForTextPosition(cursor.positionInBlock()).lineNumber()};
    }

    SourceTextView *text = nullptr;
};

TEST_F(EditorLineSpacingTest, UpAndDownStepOneSpacedRowAtATime) {
    // Taken from the layout, so the test does not depend on how many rows the font at hand makes
    // of the paragraph.
    const int wrappedRows = text->document()->findBlockByNumber(3).layout()->lineCount();
    ASSERT_GE(wrappedRows, 3) << "the paragraph wraps";
    // Down from the top through every row, then Up back.
    std::vector<std::pair<int, int>> rows = {{0, 0}, {1, 0}, {2, 0}};
    for (int r = 0; r < wrappedRows; ++r)
        rows.push_back({3, r});
    // If the paragraph wraps to 4 rows, the list has 3 + 4 + 1 = 8 entries, from {0, 0} to {4, 0}.
    rows.push_back({4, 0});
    const int firstTop = text->cursorRect().top();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(), rows[i]);
        // Measured from the first row and not from the one before, so small errors that add up
        // from row to row would show.
        EXPECT_NEAR(text->cursorRect().top() - firstTop, i * pitch(), 1);
        if (i + 1 < rows.size())
            QTest::keyClick(text, Qt::Key_Down);
    }
    // One Up for each Down that was sent. The loop stops at 1 because the index is unsigned and
    // could not go below zero.
    for (size_t i = rows.size() - 1; i > 0; --i)
        QTest::keyClick(text, Qt::Key_Up);
    EXPECT_EQ(row(), rows.front());
    EXPECT_EQ(text->cursorRect().top(), firstTop);
    // These pictures are only saved to be looked at: light without the split chrome, dark with it.
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        editor->setSplitChrome(appearance == Platform::PageAppearance::dark);
        TestSupport::grab(*editor, QStringLiteral("spaced-lines-") + TestSupport::appearanceName(appearance));
    }
}

TEST_F(EditorLineSpacingTest, AClickOnARowsPixelsPutsTheCursorOnThatRow) {
    const int firstTop = text->cursorRect().top();
    const qreal lineHeight = text->cursorRect().height();
    struct Case {
        int index;  // rows from the top
        std::pair<int, int> row;
    };
    // The index counts rows from the top of the document. Rows 0 to 2 are the short lines and row
    // 3 starts the paragraph, so row 5 is its third row, {3, 2}.
    const Case cases[] = {{1, {1, 0}}, {2, {2, 0}}, {3, {3, 0}}, {5, {3, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        // Puts the cursor back on the first row, so a click without effect cannot pass on the
        // strength of the case before.
        text->moveCursor(QTextCursor::Start);
        // Aims at half the cursor's height below the row's expected top, well inside the row. If
        // the clicks used the unspaced line height, the error would grow with the index and land
        // on a later row.
        const QPoint at(60, int(firstTop + c.index * pitch() + lineHeight / 2));
        // Sent to the viewport, which is the widget that receives mouse events in a scrolling text
        // view and the one these coordinates belong to.
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(row(), c.row);
        EXPECT_NEAR(text->cursorRect().top(), firstTop + c.index * pitch(), 1);
    }
}

TEST_F(EditorLineSpacingTest, TheLastRowShowsWhenScrolledToTheEnd) {
    // Ending on a wrapped paragraph: its rows below the first count in the scrolled height.
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("line %1\n").arg(i);
    // Two thousand characters without a break, so the document ends in many rows that all belong
    // to a single block.
    editor->setText(lines + QString(QStringLiteral("word ")).repeated(400));
    // If the scroll range counted this paragraph as one row, the maximum would stop short and the
    // end of the text would lie below the visible area.
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    QTextCursor end(text->document());
    end.movePosition(QTextCursor::End);
    const QRect last = text->cursorRect(end);
    // Guards the check after it: a last row near or above the top of the view would meet the
    // bottom limit without showing anything about it.
    EXPECT_GT(last.top(), text->viewport()->height() / 2) << "scrolled to the end";
    EXPECT_LE(last.bottom(), text->viewport()->height()) << "the last row is whole";
}
