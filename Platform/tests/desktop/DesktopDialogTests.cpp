/*
 * Drives real alerts, prompts and file panels the way a user would, and checks window focus and
 * the clipboard. A dialog test presents a request, which returns before the answer, then finds the
 * widget by its object name, clicks or types, and waits for the callback. The callbacks write to
 * locals by reference, so a test has to wait for the answer before those locals go out of scope.
 * Dialogs share a few object names below one window, so where a test opens several in a row it
 * must not mistake an old one for the new one.
 */
#include "HiddenNames.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "desktop/Alerts.h"
#include "desktop/Clipboard.h"
#include "desktop/FileDialogs.h"
#include "desktop/WindowActivation.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace {

using namespace Platform;

// The one alert or panel open below a window, once it shows.
template <typename T>
T *waitForChild(QWidget &window, const char *objectName) {
    // Holds what the last poll found, so it is null after a timeout if no such child exists;
    // callers assert on it before use.
    T *found = nullptr;
    TestSupport::waitUntil([&] {
        // Searches all descendants by type and name, so the caller picks how exact the type is:
        // QMessageBox for an alert, plain QDialog where the class does not matter.
        found = window.findChild<T *>(QString::fromLatin1(objectName));
        return found && found->isVisible();
    });
    return found;
}

// Gives the tests a window on screen to open sheets and panels over. Dialogs still open below it
// at the end are destroyed with it.
class DesktopDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(400, 300);
        m_window.show();
        // Showing a window is asynchronous; without the wait a dialog could open before its parent
        // is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QWidget m_window;
};

TEST_F(DesktopDialogTest, AlertShowsItsTextsAndButtonsAndAnswersWithTheChoice) {
    // A button's place in this list is its number, both in the object names alertButton0 to
    // alertButton2 and in the response: Save is 0, Don’t Save 1, Cancel 2.
    const AlertRequest request{.messageText = "Save changes?",
                               .informativeText = "Your edits to Notes.md will be lost.",
                               .style = AlertRequest::Style::warning,
                               .modality = AlertRequest::Modality::sheet,
                               .buttons = {{"Save", AlertButton::Role::accept},
                                           {"Don’t Save", AlertButton::Role::destructive},
                                           {"Cancel", AlertButton::Role::reject}}};
    struct Case {
        const char *name;
        std::function<void(QMessageBox *)> act;
        int expected;
    };
    // The key rows check the buttons' meaning, not a click: Escape must find the reject button
    // although it is last in the list, giving 2, and Return must give 0.
    const Case cases[] = {
        {"first button", [](QMessageBox *box) { box->findChild<QPushButton *>("alertButton0")->click(); }, 0},
        {"destructive button", [](QMessageBox *box) { box->findChild<QPushButton *>("alertButton1")->click(); }, 1},
        {"Escape takes the reject button", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }, 2},
        {"Enter takes the first", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case starts without an answer.
        std::optional<AlertResponse> response;
        Alerts::standard()->present(&m_window, request,
                                    [&](AlertResponse r) { response = r; });
        auto *box = waitForChild<QMessageBox>(m_window, "alert");
        ASSERT_TRUE(box);
        EXPECT_FALSE(response) << "open() returns before the answer";
        EXPECT_EQ(box->text(), "Save changes?");
        EXPECT_EQ(box->informativeText(), "Your edits to Notes.md will be lost.");
        // This is how the sheet modality of the request shows on the widget: it blocks its own
        // window, not the application.
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        QStringList texts;
        // Buttons are looked up by name because a message box lays them out in the platform's
        // order, which may differ from the request's.
        for (int i = 0; i < 3; ++i)
            texts.append(box->findChild<QPushButton *>(QStringLiteral("alertButton%1").arg(i))->text());
        EXPECT_EQ(texts, QStringList({"Save", "Don’t Save", "Cancel"}));
        // Turns null when the box is deleted, which the test cannot tell from a plain pointer.
        QPointer<QMessageBox> guard(box);
        c.act(box);
        // Waits for the deletion as well as the answer; otherwise the next case could find this
        // box, which has the same object name.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return response.has_value() && !guard; }));
        EXPECT_EQ(response->button, c.expected);
    }
}

TEST_F(DesktopDialogTest, LoneOkAlertWithoutParentIsApplicationModal) {
    std::optional<AlertResponse> response;
    // No buttons are given, so the alert has to supply its own OK.
    Alerts::standard()->present(nullptr, {.messageText = "Unable to Open Markdown File", .informativeText = "/tmp/missing.md"},
                                [&](AlertResponse r) { response = r; });
    QMessageBox *box = nullptr;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        // With no parent there is no window to search below. This looks at the whole application,
        // so it relies on no other modal dialog being open.
        box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        return box != nullptr;
    }));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->findChild<QPushButton *>("alertButton0")->text(), "OK");
    EXPECT_FALSE(box->findChild<QPushButton *>("alertButton1"));
    // There is no reject button here, yet Escape must still close the alert and count as its one
    // button, 0.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->button, 0);
}

TEST_F(DesktopDialogTest, PromptReturnsTheFieldText) {
    AlertRequest request{.messageText = "Find in Source",
                         .informativeText = "Enter text to find in the Markdown source."};
    request.buttons = {{"Find", AlertButton::Role::accept}, {"Cancel", AlertButton::Role::reject}};
    // A text field turns the alert into a prompt; the size given is the exact size checked on the
    // widget below.
    request.textField = AlertTextField{QSize(260, 24), {}};
    // Runs the prompt once with each button, to show that the typed text comes back either way.
    for (const auto &[button, expectedButton] : {std::pair{"alertButton0", 0}, std::pair{"alertButton1", 1}}) {
        std::optional<AlertResponse> response;
        Alerts::standard()->present(&m_window, request, [&](AlertResponse r) { response = r; });
        // Looked up as a plain QDialog, so the test does not depend on which dialog class a prompt
        // uses.
        auto *dialog = waitForChild<QDialog>(m_window, "alert");
        ASSERT_TRUE(dialog);
        auto *field = dialog->findChild<QLineEdit *>("alertField");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->size(), QSize(260, 24));
        EXPECT_EQ(dialog->findChild<QLabel *>("alertMessage")->text(), "Find in Source");
        // The keys are sent straight to the field, so the test does not depend on where the focus
        // is.
        QTest::keyClicks(field, "heading");
        dialog->findChild<QPushButton *>(button)->click();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return response.has_value(); }));
        EXPECT_EQ(response->button, expectedButton);
        // Cancel returns the text too, so a caller must look at the button before using it.
        EXPECT_EQ(response->fieldText, "heading");
    }
}

TEST(FileDialogsTest, NameFilterListsBothCases) {
    struct Case {
        QStringList extensions;
        const char *expected;
    };
    // Each extension appears in lower case, then upper case, whatever case it was given in: PDF
    // becomes *.pdf *.PDF. Extensions that differ only in case count once, so md and MD give one
    // pair, not two.
    const Case cases[] = {
        {{"md", "markdown"}, "Markdown (*.md *.MD *.markdown *.MARKDOWN)"},
        {{"PDF"}, "Markdown (*.pdf *.PDF)"},
        {{"md", "MD"}, "Markdown (*.md *.MD)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileDialogs::nameFilter("Markdown", c.extensions), QString::fromUtf8(c.expected));
}

TEST_F(DesktopDialogTest, SavePanelSuggestsTheNameAndReturnsTheChoice) {
    TestSupport::ScratchDir dir;
    const SavePanelRequest request{.title = "Export as HTML",
                                   .filterName = "HTML",
                                   .allowedExtensions = {"html"},
                                   .directory = dir.path(),
                                   .suggestedName = "Notes.html",
                                   .defaultSuffix = "html"};
    // Two levels, to tell apart three states: the outer is empty until the callback runs, and the
    // inner is empty when the user cancelled.
    std::optional<std::optional<QUrl>> chosen;
    FileDialogs::standard()->chooseToSave(&m_window, request, [&](std::optional<QUrl> url) { chosen = url; });
    auto *panel = waitForChild<QFileDialog>(m_window, "filePanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), "Export as HTML");
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->nameFilters(), QStringList({"HTML (*.html *.HTML)"}));
    EXPECT_EQ(panel->defaultSuffix(), "html");
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    // The directory and the suggested name are already joined into a selection before the user
    // touches anything.
    EXPECT_EQ(panel->selectedFiles(), QStringList({dir.filePath("Notes.html")}));
    EXPECT_FALSE(chosen);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog *>(panel)->accept();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, QUrl::fromLocalFile(dir.filePath("Notes.html")));

    // Empties the outer level, so the second wait cannot be satisfied by the first answer.
    chosen.reset();
    FileDialogs::standard()->chooseToSave(nullptr, request, [&](std::optional<QUrl> url) { chosen = url; });
    // Without a parent the panel is not below the window, so it is searched for among the
    // top-level widgets. Asking for a visible one passes over a closed panel that is not deleted
    // yet.
    QFileDialog *free = nullptr;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QFileDialog *>(w); p && p->isVisible())
                free = p;
        return free != nullptr;
    }));
    // Unlike an alert without a parent, which blocks the application, a panel without one blocks
    // nothing.
    EXPECT_EQ(free->windowModality(), Qt::NonModal);
    free->reject();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return chosen.has_value(); }));
    // The callback ran, but with no URL: that is how cancelling a save is reported.
    EXPECT_FALSE(chosen->has_value());
}

TEST_F(DesktopDialogTest, OpenPanelOffersTheAllowedTypesAndReturnsTheFiles) {
    TestSupport::ScratchDir dir;
    // The file has to exist, since the panel selects it by name and accepts existing files only.
    const QString notes = dir.write("Notes.md", "# Notes");
    OpenPanelRequest request{.title = "Open Markdown File",
                             .filterName = "Markdown",
                             .allowedExtensions = {"md", "markdown"},
                             .directory = dir.path(),
                             .selectedFile = "Notes.md",
                             .readOnly = true};
    QList<QUrl> chosen;
    // A separate flag, because an empty list is a valid answer and cannot show whether the
    // callback has run.
    bool called = false;
    FileDialogs::standard()->chooseToOpen(&m_window, request, [&](QList<QUrl> urls) {
        chosen = urls;
        called = true;
    });
    auto *panel = waitForChild<QFileDialog>(m_window, "filePanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), "Open Markdown File");
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(panel->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(panel->nameFilters(), QStringList({"Markdown (*.md *.MD *.markdown *.MARKDOWN)"}));
    EXPECT_EQ(panel->selectedFiles(), QStringList({notes}));
    static_cast<QDialog *>(panel)->accept();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return called; }));
    EXPECT_EQ(chosen, QList<QUrl>({QUrl::fromLocalFile(notes)}));

    called = false;
    // The rest of the request stays as it was, so this flag alone must switch the panel from files
    // to directories.
    request.chooseDirectories = true;
    FileDialogs::standard()->chooseToOpen(&m_window, request, [&](QList<QUrl> urls) {
        chosen = urls;
        called = true;
    });
    panel = waitForChild<QFileDialog>(m_window, "filePanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    panel->reject();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return called; }));
    // The list still held Notes.md from the first panel, so finding it empty shows that cancelling
    // passed an empty list.
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(DesktopDialogTest, AnOpenPanelWithAMessageShowsIt) {
    OpenPanelRequest request;
    request.title = "Allow Access to Linked Markdown File";
    request.message = "Choose a.md to open this link.";
    request.filterName = "Markdown";
    request.allowedExtensions = {"md"};
    bool called = false;
    FileDialogs::standard()->chooseToOpen(&m_window, request, [&](QList<QUrl>) { called = true; });
    auto *panel = waitForChild<QFileDialog>(m_window, "filePanel");
    ASSERT_TRUE(panel);
    // The label is looked up inside the panel itself, so the message has to be part of it and not
    // a window of its own.
    auto *message = panel->findChild<QLabel *>("filePanelMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "Choose a.md to open this link.");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return message->isVisible(); }));
    panel->reject();
    // The callback writes to a local, so the test must not end before it has run.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return called; }));
}

// Names others chose, in every text an alert or a panel shows: each shows as written, and no
// image a name describes is loaded (the FIFO is never opened; /dev/zero would never end).
TEST_F(DesktopDialogTest, NamesInAlertsAndPanelsShowAsWritten) {
    TestSupport::HiddenNames hidden;
    // One spot where a name can appear: show opens a dialog with the path in that text, and
    // objectName is what to look for afterwards.
    struct Place {
        const char *name;
        std::function<void(const QString &)> show;
        const char *objectName;
    };
    // The callback is empty because the answer does not matter here; the loop below follows the
    // dialog's deletion instead.
    const auto alert = [this](AlertRequest request) { Alerts::standard()->present(&m_window, request, {}); };
    const Place places[] = {
        {"informative text", [&](const QString &path) { alert({.messageText = "Unable to Open Markdown File", .informativeText = path}); },
         "alert"},
        {"message text", [&](const QString &path) {
             alert({.messageText = "Do you want to save the changes you made to “" + path + "”?",
                    .buttons = {{"Save", AlertButton::Role::accept}, {"Cancel", AlertButton::Role::reject}}});
         }, "alert"},
        {"selectable informative text", [&](const QString &path) {
             alert({.messageText = "Corvane 9 is available.", .informativeText = path, .selectableInformativeText = true});
         }, "alert"},
        {"prompt", [&](const QString &path) {
             // The path goes into both texts, so one dialog covers the prompt's message and its
             // informative text.
             AlertRequest request{.messageText = path, .informativeText = path};
             request.textField = AlertTextField{QSize(260, 24), {}};
             alert(request);
         }, "alert"},
        {"open panel message", [&](const QString &path) {
             OpenPanelRequest request;
             request.title = "Allow Access to Linked Markdown File";
             request.message = "Choose " + path + " to open this link.";
             FileDialogs::standard()->chooseToOpen(&m_window, request, {});
         }, "filePanel"},
    };
    for (const auto &[label, name] : hidden.names()) {
        for (const Place &place : places) {
            SCOPED_TRACE(std::string(label) + " in " + place.name);
            const QString path = QStringLiteral("/home/someone/") + name;
            place.show(path);
            // QDialog is the common base of the message boxes and file panels opened here, so one
            // lookup serves each place.
            QPointer<QDialog> shown = waitForChild<QDialog>(m_window, place.objectName);
            ASSERT_TRUE(shown);
            EXPECT_TRUE(TestSupport::showsAsWritten(shown, path));
            // The picture is named after the place and the label with spaces turned into hyphens,
            // so "open panel message" starts the name as open-panel-message.
            TestSupport::grab(*shown, QStringLiteral("%1-%2").arg(place.name, label).replace(' ', '-'));
            shown->reject();
            // The next place may use the same object name, so this dialog must be gone before the
            // next one is looked up.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return !shown; }));
        }
    }
    // Checked once after the loops, so an open caused by one dialog of the whole run is enough to
    // fail.
    EXPECT_EQ(hidden.fifoOpens(), 0);
}

// A window brought forward asks for the focus again when its native window is made anew, but
// not once another window was brought forward after it (files handed over open one per turn).
TEST(WindowActivationTest, AnEarlierWindowMadeAnewLeavesTheFocusWithTheLatest) {
    QWidget first;
    QWidget second;
    first.resize(200, 100);
    second.resize(200, 100);
    // Neither window was shown before, so bringForward() has to show them as well. The order
    // matters: second becomes the latest.
    WindowActivation::bringForward(&first);
    WindowActivation::bringForward(&second);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == &second; }));
    // The latest asks again when made anew.
    first.activateWindow();
    // The focus moves by activateWindow(), not bringForward(), so second still counts as the
    // latest one brought forward.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == &first; }));
    // Sent by hand in place of really making the native window anew. sendEvent() delivers it at
    // once, and the same event object can be used for both windows.
    QEvent remade(QEvent::WinIdChange);
    QCoreApplication::sendEvent(&second, &remade);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == &second; }));
    // The earlier one does not.
    QCoreApplication::sendEvent(&first, &remade);
    // Nothing should happen, so there is no condition to wait for. Two rounds let a queued request
    // run, and then whatever that request posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &second);
}

// A window brought forward while an alert keeps input from it leaves the alert in front with the
// focus: the window would hide it, or take the focus only to hand it back, keys lost meanwhile.
TEST(WindowActivationTest, AWindowBroughtForwardUnderAnAlertLeavesItTheFocus) {
    // An alert of the application has no parent, while a sheet has the window as its parent; both
    // keep input from the window.
    for (const Qt::WindowModality modality : {Qt::ApplicationModal, Qt::WindowModal}) {
        SCOPED_TRACE(modality == Qt::ApplicationModal ? "an alert of the application" : "a sheet of the window");
        QWidget window;
        window.resize(300, 200);
        // Only the sheet needs its window on screen first. In the other case the window is still
        // hidden, and bringForward() is what shows it.
        if (modality == Qt::WindowModal)
            window.show();
        // Declared after the window, so it is destroyed first and the window does not try to
        // delete a child that lives on the stack.
        QMessageBox alert(modality == Qt::WindowModal ? &window : nullptr);
        alert.setText("Unable to Open Markdown File");
        // Set before show(), because changing the modality of a visible window has no effect until
        // it is shown again.
        alert.setWindowModality(modality);
        alert.show();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == &alert; }));
        WindowActivation::bringForward(&window);
        // Bringing the window forward still has to show it; it is the focus alone that stays with
        // the alert.
        EXPECT_TRUE(window.isVisible());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &alert) << TestSupport::describe(QApplication::activeWindow());
    }
}

TEST(ClipboardTest, HtmlGoesWithItsPlainTextTwin) {
    // The plain text differs from the HTML and holds tags of its own, so the test can tell that it
    // is stored as given and not derived from the markup.
    Clipboard::standard()->setHtml("<p><b>Hi</b></p>", "<p><b>Hi</b></p> as text");
    // The clipboard owns this object, and it may be gone once the contents change, so it is
    // fetched again after setText().
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasHtml());
    EXPECT_EQ(data->html(), "<p><b>Hi</b></p>");
    EXPECT_EQ(data->text(), "<p><b>Hi</b></p> as text");
    Clipboard::standard()->setText("plain");
    // Setting plain text replaces the whole contents; HTML left from before would otherwise be
    // pasted in its place.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "plain");
}

} // namespace
