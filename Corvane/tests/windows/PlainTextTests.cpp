/*
 * Runs document windows with the standard alerts and file panels to check that file names are
 * displayed literally and that displaying them loads nothing. The fixture builds its own
 * controller from a changed copy of the base fixture's environment, and the tests drive that one.
 * The two name tests take each name in turn: provoke a dialog, find it by object name, compare its
 * text, then wait for its deletion before the next step. Both read the fifo count last, so it
 * covers all displays before it. The third test puts many windows and dialogs up together and
 * scans the live labels for their text format.
 */
#include "CorvanePDFPreview/CorvanePDFPreview.h"
#include "CorvanePDFPreview/PDFDocumentArea.h"
#include "HiddenNames.h"
#include "OfficialWorkspaceUI/KnowledgeWorkspaceView.h"
#include "WidgetTestSupport.h"
#include "WindowsFixture.h"
#include "app/MainMenu.h"
#include "desktop/Alerts.h"
#include "desktop/FileDialogs.h"
#include "desktop/RevealInFileManager.h"
#include "document/DocumentModel.h"
#include "document/EditorViewController.h"
#include "document/SourceTextView.h"
#include "foundation/Bookmark.h"
#include "settings/SettingsWindow.h"
#include "welcome/CorvaneWelcomeNavigation.h"
#include "welcome/WelcomeWindow.h"
#include "workspace/WorkspaceManager.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Document windows over the real alerts and panels, which are what shows a name.
class PlainTextTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        // A copy of the fixture's environment: only the alerts and file dialogs are swapped for
        // the standard ones, and the remaining services stay those of the fixture. The recents
        // list and settings can therefore still be inspected through the fixture's members.
        MarkdownPreviewWindowController::Environment shown = environment();
        shown.services.alerts = Platform::Alerts::standard();
        shown.services.fileDialogs = Platform::FileDialogs::standard();
        real = std::make_unique<MarkdownPreviewWindowController>(shown);
    }
    void TearDown() override {
        // Dialogs still visible are rejected first, while the controller that may have raised them
        // exists. This also clears what a failed assertion left open, and the parentless panels of
        // the last test.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        // Built from the fixture's environment, so it goes before the fixture takes its own
        // objects down.
        real.reset();
        WindowsFixture::TearDown();
    }

    // The visible top-level dialog of that object name, once it shows.
    static QDialog *shownDialog(const char *objectName) {
        // Stays null if the wait runs out, which the caller passes on to expectShownAndDismiss to
        // report. The loop does not stop at a match, so with two visible dialogs of the same name
        // the later one in the list is returned.
        QDialog *found = nullptr;
        TestSupport::waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget);
                    dialog && dialog->isVisible() && dialog->objectName() == QLatin1String(objectName))
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    }
    // The dialog shows the text as written; then it goes.
    static void expectShownAndDismiss(QDialog *dialog, const QString &text) {
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(TestSupport::showsAsWritten(dialog, text));
        // QPointer turns null when the dialog is deleted, so the wait below asks for deletion and
        // not merely for hiding. A dialog that is kept after reject() fails here.
        QPointer<QDialog> guard(dialog);
        dialog->reject();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !guard; }));
    }

    std::unique_ptr<MarkdownPreviewWindowController> real;
};

// Each place the program shows a file's name: the open error, the linked-file panel, the close
// question and the recent documents' tool tips. Nothing a name describes is loaded.
TEST_F(PlainTextTest, NamesOthersChoseShowAsWrittenWhereverTheyAreShown) {
    TestSupport::HiddenNames hidden;
    for (const auto &[label, name] : hidden.names()) {
        SCOPED_TRACE(label);
        // Only a path is composed: the test writes nothing under "gone", so the open has to fail
        // and the alert carries the full path.
        const QString missing = dir.filePath(QStringLiteral("gone/") + name);
        real->open(QUrl::fromLocalFile(missing), true);
        expectShownAndDismiss(shownDialog("alert"), missing);

        // The byte E9 starts a three-byte sequence in UTF-8, and a newline cannot continue one, so
        // this text is not valid UTF-8. Following a link to it is expected to bring up the file
        // panel, whose text holds the bare name and not the path.
        const QString latin1 = write(QStringLiteral("latin1/") + name, "caf\xe9\n");
        real->openLinkedDocument(QUrl::fromLocalFile(latin1), nullptr);
        expectShownAndDismiss(shownDialog("filePanel"), name);

        const QString notes = write(QStringLiteral("notes/") + name, "# Notes\n");
        ASSERT_TRUE(real->open(QUrl::fromLocalFile(notes), true));
        DocumentWindow *window = real->windows().constLast();
        // The typed text leaves the document with unsaved changes, which is what makes close() ask
        // instead of closing.
        QTest::keyClicks(editorOf(window)->textView(), "more");
        window->close();
        QDialog *question = nullptr;
        // This question is looked up among the window's own children, not among the top-level
        // widgets, so it is tied to the window being closed. The assignment inside the condition
        // keeps the last result, null if none came.
        TestSupport::waitUntil([&] { return (question = window->findChild<QDialog *>("alert")) != nullptr; });
        // The question names the document without its last three characters, as "Notes.md" would
        // give "Notes".
        expectShownAndDismiss(question, name.chopped(3));

        // Tool tips have no plain mode: shown as rich text, the tip reads as the path.
        QMenu menu;
        MainMenu::fillRecentMenu(&menu, *recents, [](const QUrl &) {});
        // The file opened just above must be the first entry. On each later pass the newest name
        // has to push the earlier ones down.
        const QString tip = menu.actions().constFirst()->toolTip();
        QTextDocument shown;
        // Reading the tip as HTML and back as plain text undoes the escaping. An escaped
        // "a&lt;b&gt;.md" comes back as "a<b>.md", while an unescaped "a<b>.md" would lose the
        // tag, come back as "a.md" and fail the comparison.
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText(), notes);
        // The tip is also really displayed, so that anything its rendering would load counts in
        // the fifo check after the loop.
        QToolTip::showText(QPoint(20, 20), tip);
        QCoreApplication::processEvents();
        QToolTip::hideText();
    }
    EXPECT_EQ(hidden.fifoOpens(), 0);
}

// A save that fails (the folder went read-only under the open document) alerts with the file's
// name as written, loading nothing the name describes.
TEST_F(PlainTextTest, TheSaveErrorShowsTheNameAsWritten) {
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const auto mounted = TestSupport::runTool(QStringLiteral("mount"),
        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=1m"), QStringLiteral("tmpfs"), disk});
    if (mounted.exitCode != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root with CAP_SYS_ADMIN): " << mounted.err.toStdString();
    // Declared only after the mount succeeded, so a skipped test unmounts nothing. The destructor
    // also runs when an assertion leaves the test early, and the lazy unmount detaches the folder
    // even if something in it is still in use.
    const struct Unmount {
        QString path;
        ~Unmount() { TestSupport::runTool(QStringLiteral("umount"), {QStringLiteral("--lazy"), path}); }
    } unmount{disk};
    TestSupport::HiddenNames hidden;
    QList<DocumentWindow *> windows;
    for (const auto &name : hidden.names()) {
        ASSERT_TRUE(real->open(QUrl::fromLocalFile(write(QStringLiteral("disk/") + name.name, "# Notes\n")), true)) << name.label;
        windows.append(real->windows().constLast());
    }
    // The switch to read-only comes after all files are written and opened, since both the writes
    // and the opens need to succeed first.
    ASSERT_EQ(TestSupport::runTool(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk}).exitCode, 0);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // Windows were appended in the order of the names, so one index serves both lists.
        const auto &[label, name] = hidden.names().at(i);
        SCOPED_TRACE(label);
        DocumentWindow *window = windows.at(i);
        QTest::keyClicks(editorOf(window)->textView(), "more");
        window->model()->save(window);
        expectShownAndDismiss(shownDialog("alert"), name);
        // A failed save must not count as saved: the edit is still pending after the alert is
        // gone.
        EXPECT_TRUE(window->isWindowModified());
        window->closeConfirmed();
    }
    EXPECT_EQ(hidden.fifoOpens(), 0);
}

// Every window and dialog the program makes: none leaves a label to read its text as HTML.
TEST_F(PlainTextTest, NoLabelOfAnyWindowOrDialogReadsHTML) {
    // Owns the widgets made here and deletes them when the test ends, before TearDown runs.
    std::vector<std::unique_ptr<QWidget>> windows;
    const QString notes = write("Notes.md", "# Notes\n\n## Part\n");
    ASSERT_TRUE(real->open(QUrl::fromLocalFile(notes), true));
    waitForPage(real->windows().constLast());
    windows.push_back(std::make_unique<WelcomeWindow>(CorvaneWelcomeNavigation::shared(),
                                                      WelcomeServices{Platform::RevealInFileManager::standard(),
                                                                      Platform::Alerts::standard(),
                                                                      Platform::ExternalUrlOpener::standard(),
                                                                      {}}));
    auto settings = std::make_unique<SettingsWindow>(SettingsServices{defaults.get(), opener, [](const QString &) {}});
    // Moving the unique_ptr into the vector leaves the object where it is, so this pointer stays
    // valid for choosing panes later.
    SettingsWindow *settingsWindow = settings.get();
    windows.push_back(std::move(settings));
    windows.push_back(std::make_unique<CorvanePDFPreview>(
        QStringLiteral("Notes"),
        [](PDFExportPreset, CancellationToken) -> QCoro::Task<QByteArray> { co_return QByteArray("not a PDF"); }, [] {},
        CorvanePDFPreview::Services{defaults.get(), dialogs, alerts, Platform::RevealInFileManager::standard()}));
    auto manager = std::make_shared<WorkspaceManager>(*defaults, QStringLiteral("KnowledgeWorkspaceBookmark"),
                                                      Platform::Bookmark::standard());
    windows.push_back(std::make_unique<KnowledgeWorkspaceView>(manager, [](const QUrl &) {},
                                                               KnowledgeWorkspaceServices{dialogs, alerts, Platform::RevealInFileManager::standard()}));
    for (auto &window : windows)
        TestSupport::showOffscreen(*window);

    using Platform::AlertRequest;
    AlertRequest prompt{.messageText = "Find in Source", .informativeText = "Enter text to find."};
    // The text field gives the second alert an input besides its labels, so both forms of alert
    // are scanned.
    prompt.textField = Platform::AlertTextField{QSize(260, 24), {}};
    for (const AlertRequest &request : {AlertRequest{.messageText = "Unable to Open Markdown File", .informativeText = notes},
                                        prompt})
        Platform::Alerts::standard()->present(nullptr, request, {});
    Platform::OpenPanelRequest open;
    open.message = QStringLiteral("Choose Notes.md to open this link.");
    Platform::FileDialogs::standard()->chooseToOpen(nullptr, open, {});
    Platform::SavePanelRequest save;
    save.title = QStringLiteral("Export as HTML");
    save.suggestedName = QStringLiteral("Notes.html");
    Platform::FileDialogs::standard()->chooseToSave(nullptr, save, {});
    QCoreApplication::processEvents();

    QStringList rich;
    const auto scan = [&rich] {
        for (QWidget *widget : QApplication::allWidgets()) {
            // AutoText is QLabel's default and lets Qt guess from the text whether it is HTML. A
            // label passes only if its format was set explicitly, whatever text it holds at the
            // moment.
            auto *label = qobject_cast<QLabel *>(widget);
            // Tool tips are rich text by design; what the program puts in them is escaped.
            if (label && label->textFormat() == Qt::AutoText && !label->inherits("QTipLabel"))
                rich.append(QStringLiteral("%1 %2 in %3").arg(label->metaObject()->className(), label->objectName(),
                                                              label->window()->metaObject()->className()));
        }
    };
    // Scanned again after each pane is chosen, so labels that come into being only with their pane
    // are caught too.
    for (SettingsPane pane : SettingsPanes::all()) {
        settingsWindow->select(pane);
        QCoreApplication::processEvents();
        scan();
    }
    // Labels outside the settings are met once per pane, so the same line can be recorded several
    // times.
    rich.removeDuplicates();
    EXPECT_TRUE(rich.isEmpty()) << rich.join(QStringLiteral("\n")).toStdString();
}

} // namespace
