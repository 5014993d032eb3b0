/*
 * Drives the workspace view as a user does, with clicks, keys, accessible actions and answered
 * panels, and compares the texts, lists and selection it then shows. A typical test writes notes
 * to a temporary folder, makes the view and opens the folder through the panel, in that order;
 * later changes on disk arrive asynchronously and have to be awaited. One selected document ID
 * ties the Documents, Backlinks and Graph sections together, while opened and revealed files are
 * recorded for comparison. The text rules for excerpts and counts are tested without a view, and
 * the unreadable folder needs a second process under another user.
 */
#include "WorkspaceTestFixture.h"

#include "OfficialWorkspaceUI/WorkspaceCountCaption.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentList.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentListModel.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentPicker.h"
#include "OfficialWorkspaceUI/WorkspaceGraphCanvas.h"
#include "OfficialWorkspaceUI/WorkspaceSidebarRow.h"
#include "PoolGate.h"
#include "WidgetTestSupport.h"
#include "appearance/ApplicationPalette.h"
#include "appearance/PDFRoleLabel.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QFileInfo>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>

#include <unistd.h>

namespace {

using ::testing::HasSubstr;

// Searches below the current page alone, so a title on a hidden page does not count as visible.
// Without such a label the result is an empty string. The stack must have a current page.
QString visibleEmptyTitle(QStackedWidget *area) {
    auto *title = area->currentWidget()->findChild<PDFRoleLabel *>(QStringLiteral("workspaceEmptyTitle"));
    return title ? title->text() : QString();
}

// A QStackedWidget is the parent of its pages, so the list's parent is the stack that swaps it
// with the empty message. The result is null if the list sits anywhere else.
QStackedWidget *areaOf(QWidget *list) { return qobject_cast<QStackedWidget *>(list->parentWidget()); }

// The click goes to the viewport because visualRect answers in viewport coordinates and item views
// take their mouse events there. The row must be laid out and scrolled into view, or the centre of
// its rectangle hits nothing useful.
void clickRow(WorkspaceDocumentList *list, int row) {
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// With no folder the close and refresh buttons and the document count are hidden, not just
// disabled, since there is nothing they could refer to.
TEST_F(WorkspaceViewTest, WithoutAFolderShowsTheInvitationAndOnlyChooseFolder) {
    makeView();
    EXPECT_EQ(child<QStackedWidget>("workspaceDetail")->currentWidget()->objectName(), "workspaceEmptyState");
    EXPECT_TRUE(child<QAbstractButton>("workspaceChooseFolderButton")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>("workspaceRefreshButton")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>("workspaceCloseFolderButton")->isVisible());
    EXPECT_EQ(child<PDFRoleLabel>("workspaceFolderName")->text(), "No folder selected");
    EXPECT_FALSE(child<PDFRoleLabel>("workspaceDocumentCount")->isVisible());
    EXPECT_TRUE(child<WorkspaceSidebarRow>("workspaceSectionDocuments")->isSelected());
    // A cancelled panel changes nothing and never marks the view busy.
    child<QAbstractButton>("workspaceEmptyChooseFolderButton")->click();
    // With no workspace open there is no parent folder to start in, so the panel starts in the
    // home folder.
    EXPECT_EQ(m_dialogs->openPanels().constLast().request.directory, QDir::homePath());
    // The empty list of URLs stands for a cancelled panel.
    ASSERT_TRUE(m_dialogs->chooseOpen({}));
    EXPECT_FALSE(m_view->isRefreshing());
    EXPECT_FALSE(m_view->snapshot().rootURL());
}

// The chooser starts beside the workspace open now, where another one is likely to be.
TEST_F(WorkspaceViewTest, TheFolderChooserStartsInTheWorkspacesParent) {
    writeNotes();
    makeView();
    openThroughPanel(m_folder.path());
    child<QAbstractButton>("workspaceChooseFolderButton")->click();
    // For a path without a trailing slash, absolutePath drops the last part: /tmp/notes gives
    // /tmp.
    EXPECT_EQ(m_dialogs->openPanels().constLast().request.directory, QFileInfo(m_folder.path()).absolutePath());
    // Answers the panel with nothing chosen, so the test does not end with it still open.
    ASSERT_TRUE(m_dialogs->chooseOpen({}));
}

// Follows one folder from three notes to four and down to one, so the plural and singular captions
// are both seen on live updates.
TEST_F(WorkspaceViewTest, DocumentsListFollowsTheFolderOnDisk) {
    writeNotes();
    makeView();
    openThroughPanel(m_folder.path());
    // Gamma lies in the notes subfolder, so this also shows that the folder is read recursively.
    EXPECT_EQ(titles("workspaceDocumentsList"), QStringList({"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(caption("workspaceDocumentsCaption"), "3 DOCUMENTS");
    EXPECT_EQ(child<PDFRoleLabel>("workspaceDocumentCount")->text(), "3 documents");
    EXPECT_EQ(child<PDFRoleLabel>("workspaceFolderName")->text(), QFileInfo(m_folder.path()).fileName());
    EXPECT_TRUE(child<QAbstractButton>("workspaceRefreshButton")->isVisible());

    // A new note on disk reaches the list through the update stream, the search results too.
    m_view->setSelectedSection(KnowledgeWorkspaceView::Section::search);
    // The query is typed before the note exists. When 0 matches later turns into 1 without further
    // typing, the update itself must have run the search again.
    QTest::keyClicks(child<QLineEdit>("workspaceSearchField"), "delta");
    EXPECT_EQ(caption("workspaceSearchCaption"), "0 MATCHES");
    m_folder.write("delta.md", "# Delta\n\nA delta note.\n");
    // The change on disk arrives later, through the event loop. ASSERT ends the test on a timeout,
    // so the checks below do not compare an old list.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return titles("workspaceDocumentsList").size() == 4; }));
    // Delta lands between Beta and Gamma: a new document takes its sorted place and is not
    // appended.
    EXPECT_EQ(titles("workspaceDocumentsList"), QStringList({"Alpha", "Beta", "Delta", "Gamma"}));
    EXPECT_EQ(caption("workspaceDocumentsCaption"), "4 DOCUMENTS");
    EXPECT_EQ(titles("workspaceSearchList"), QStringList({"Delta"}));
    EXPECT_EQ(caption("workspaceSearchCaption"), "1 MATCH");

    // One document left: the singular texts.
    QFile::remove(m_folder.filePath("alpha.md"));
    // The deletions may be reported together or one by one. Waiting for the final size of 1
    // accepts both.
    QFile::remove(m_folder.filePath("beta.md"));
    QFile::remove(m_folder.filePath("delta.md"));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return titles("workspaceDocumentsList").size() == 1; }));
    EXPECT_EQ(caption("workspaceDocumentsCaption"), "1 DOCUMENT");
    EXPECT_EQ(child<PDFRoleLabel>("workspaceDocumentCount")->text(), "1 document");
}

TEST_F(WorkspaceViewTest, RowClickSelectsThenOpensAndTheMenuOpensOrReveals) {
    writeNotes();
    makeView();
    openThroughPanel(m_folder.path());
    auto *list = child<WorkspaceDocumentList>("workspaceDocumentsList");
    // Row 1 is Beta in the order Alpha, Beta, Gamma. One click does both things: it opens the file
    // and makes it the selection.
    clickRow(list, 1);
    ASSERT_EQ(m_opened, QList<QUrl>({QUrl::fromLocalFile(m_folder.filePath("beta.md"))}));
    // Document IDs are paths relative to the workspace folder, with the extension, while the
    // opened URL is absolute.
    EXPECT_EQ(m_view->selectedDocumentID(), "beta.md");

    // The menu belongs to the row passed in, here Gamma, and not to the selected row, which is
    // still Beta.
    QMenu *menu = list->contextMenu(2);
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction *>("workspaceOpenAction")->trigger();
    EXPECT_EQ(m_opened.last(), QUrl::fromLocalFile(m_folder.filePath("notes/gamma.md")));
    EXPECT_EQ(m_view->selectedDocumentID(), "beta.md") << "Open leaves the selection";
    list->contextMenu(0)->findChild<QAction *>("workspaceRevealAction")->trigger();
    // The outer list has one entry per reveal request, the inner one the files of that request:
    // one request for one file.
    EXPECT_EQ(m_reveal->revealed(), QList<QList<QUrl>>({{QUrl::fromLocalFile(m_folder.filePath("alpha.md"))}}));
    EXPECT_EQ(m_opened.size(), 2) << "Show in Finder opens nothing";
}

// Types a table of queries into the one search field, then checks blanks, the clear button, a
// change of section and the closing of the folder, with the state carried over from step to step.
TEST_F(WorkspaceViewTest, EachQueryShowsTheResultsInOrderWithSnippets) {
    writeNotes();
    makeView();
    openThroughPanel(m_folder.path());
    child<WorkspaceSidebarRow>("workspaceSectionSearch")->click();
    auto *field = child<QLineEdit>("workspaceSearchField");
    auto *list = child<WorkspaceDocumentList>("workspaceSearchList");
    struct Case {
        const char *query;
        QStringList titles;
        const char *caption;
        const char *firstExcerpt; // a part of the first row's excerpt line
    };
    // The table covers a plain word, a quoted phrase, the title, tag and path prefixes and a
    // combination. The word budget finds two notes on its own but none together with tag:review,
    // so a document has to meet both terms.
    const Case cases[] = {
        {"budget", {"Alpha", "Beta"}, "2 MATCHES", "budget meeting"},
        {"\"quiet note\"", {"Beta"}, "1 MATCH", "quiet note about"},
        // No line holds the term: the snippet is the title line, so the row shows the excerpt.
        {"title:gamma", {"Gamma"}, "1 MATCH", "Links to Beta for review."},
        {"tag:plan", {"Alpha", "Gamma"}, "2 MATCHES", "plan"},
        {"path:notes", {"Gamma"}, "1 MATCH", "Links to Beta for review."},
        {"budget tag:review", {}, "0 MATCHES", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // keyClicks adds to the text already there. Without the clear, the second query would
        // begin with the first one's budget.
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(c.query));
        // The query is compared before the results, so a wrong result with a right query points to
        // the search and not to the typing.
        EXPECT_EQ(m_view->query(), QString::fromUtf8(c.query));
        EXPECT_EQ(titles("workspaceSearchList"), c.titles);
        EXPECT_EQ(caption("workspaceSearchCaption"), c.caption);
        if (c.firstExcerpt) {
            // With results the stack's current page is the list itself. ASSERT stops here
            // otherwise, before row 0 is read from a list that may have no rows.
            ASSERT_EQ(areaOf(list)->currentWidget(), list);
            EXPECT_THAT(list->listModel().excerptLine(0).toStdString(), HasSubstr(c.firstExcerpt));
        } else {
            // A null excerpt marks the case without results, where the stack shows a message page
            // in place of the list.
            EXPECT_EQ(visibleEmptyTitle(areaOf(list)), "No matches found");
        }
    }

    // Blanks: the raw query reaches the provider, the section shows its invitation, the clear
    // button stays until the field is empty.
    field->clear();
    // Three blanks are a query with no term. The section then shows the invitation and not "No
    // matches found", which is kept for a real search without results.
    QTest::keyClicks(field, "   ");
    EXPECT_EQ(m_view->query(), "   ");
    EXPECT_EQ(caption("workspaceSearchCaption"), "SEARCH YOUR WORKSPACE");
    EXPECT_EQ(visibleEmptyTitle(areaOf(list)), "Search your documents");
    auto *clear = field->findChild<QAction *>("workspaceClearSearchAction");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    // The blanks are still in the field, so it now holds three blanks and budget. Triggering the
    // clear action has to remove both.
    QTest::keyClicks(field, "budget");
    clear->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(m_view->searchResults().isEmpty());
    EXPECT_FALSE(clear->isVisible());

    // The query and results survive a trip to another section; closing the folder empties them.
    QTest::keyClicks(field, "budget");
    // The section is changed in code and not by a click, as only the kept query and results matter
    // here.
    m_view->setSelectedSection(KnowledgeWorkspaceView::Section::documents);
    m_view->setSelectedSection(KnowledgeWorkspaceView::Section::search);
    EXPECT_EQ(titles("workspaceSearchList"), QStringList({"Alpha", "Beta"}));
    child<QAbstractButton>("workspaceCloseFolderButton")->click();
    // Closing the folder resets the query but not the section: Search stays selected while the
    // detail area shows the page for no folder.
    EXPECT_EQ(m_view->selectedSection(), KnowledgeWorkspaceView::Section::search);
    EXPECT_TRUE(m_view->query().isEmpty());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(child<QStackedWidget>("workspaceDetail")->currentWidget()->objectName(), "workspaceEmptyState");
}

// Changes the one selected document from the picker, from a backlink row and from the graph in
// turn, and checks that the Backlinks section follows each of them.
TEST_F(WorkspaceViewTest, BacklinksFollowTheOneSelection) {
    writeNotes();
    makeView();
    openThroughPanel(m_folder.path());
    child<WorkspaceSidebarRow>("workspaceSectionBacklinks")->click();
    auto *picker = child<QComboBox>("workspaceBacklinksPicker");
    auto *list = child<WorkspaceDocumentList>("workspaceBacklinksList");
    // Three documents plus the placeholder at index 0, so a document's picker index is its list
    // row plus one: Beta is row 1 and item 2.
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->itemText(0), "Choose a document");
    EXPECT_EQ(caption("workspaceBacklinksCaption"), "0 BACKLINKS");
    EXPECT_EQ(visibleEmptyTitle(areaOf(list)), "Choose a document");

    // Beta: linked twice from Alpha and once from Gamma; a row shows the linking document.
    picker->setCurrentIndex(2);
    // Qt emits activated for a user's choice but not for setCurrentIndex. Emitting it by hand
    // makes the change count as the user's.
    emit picker->activated(2);
    EXPECT_EQ(m_view->selectedDocumentID(), "beta.md");
    // There is one row per link and not per document, which is why Alpha appears twice and the
    // caption says 3.
    EXPECT_EQ(titles("workspaceBacklinksList"), QStringList({"Alpha", "Alpha", "Gamma"}));
    EXPECT_EQ(caption("workspaceBacklinksCaption"), "3 BACKLINKS");
    EXPECT_THAT(list->listModel().excerptLine(2).toStdString(), HasSubstr("for review"));

    // Clicking a backlink opens the linking document and moves the picker to it: nothing links
    // to Gamma.
    clickRow(list, 2);
    // The row stands for a link to Beta, yet the file opened is Gamma, the document that holds the
    // link.
    EXPECT_EQ(m_opened, QList<QUrl>({QUrl::fromLocalFile(m_folder.filePath("notes/gamma.md"))}));
    // Gamma is list row 2, so its picker item is 3. The list then empties at once, because it now
    // shows the backlinks of the new selection.
    EXPECT_EQ(picker->currentIndex(), 3);
    EXPECT_EQ(caption("workspaceBacklinksCaption"), "0 BACKLINKS");
    EXPECT_EQ(visibleEmptyTitle(areaOf(list)), "No backlinks");

    // A selection made in the graph shows here too.
    child<WorkspaceSidebarRow>("workspaceSectionGraph")->click();
    auto *canvas = child<WorkspaceGraphCanvas>("workspaceGraphCanvas");
    // The positions are computed from the canvas's own graph and area size, so they match what it
    // draws. They are read after the Graph section is shown, when the canvas has been given its
    // place.
    const auto positions = WorkspaceGraphCanvas::nodePositions(canvas->graph(), canvas->areaSize());
    // Node positions do not include the canvas's padding. Without adding it on both axes, the
    // click would land up and to the left of the node.
    const QPointF beta = positions.value("beta.md") + QPointF(WorkspaceGraphCanvas::padding, WorkspaceGraphCanvas::padding);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, beta.toPoint());
    EXPECT_EQ(m_view->selectedDocumentID(), "beta.md");
    // The single entry is Gamma from the backlink click above; selecting Beta in the graph added
    // nothing.
    EXPECT_EQ(m_opened.size(), 1) << "the first click only selects";
    child<WorkspaceSidebarRow>("workspaceSectionBacklinks")->click();
    EXPECT_EQ(picker->currentIndex(), 2);
    EXPECT_EQ(caption("workspaceBacklinksCaption"), "3 BACKLINKS");

    // The selected document gone from the folder counts as no selection.
    QFile::remove(m_folder.filePath("beta.md"));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return m_view->snapshot().documents().size() == 2; }));
    // The ID is kept although its document has gone, and the picker falls back to the placeholder.
    // Code that reads the ID must therefore not assume that the snapshot has a matching document.
    EXPECT_EQ(m_view->selectedDocumentID(), "beta.md");
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(visibleEmptyTitle(areaOf(list)), "Choose a document");
}

// Checks the picker's width, the shortened title and the popup's height, once with titles that fit
// and once with one that does not.
TEST_F(WorkspaceViewTest, TheBacklinksPickerFitsItsTitlesAndItsPopupStaysShort) {
    const QString yaml = QStringLiteral("Use YAML front matter for me");
    const QString longTitle = QStringLiteral("A very long title about the quarterly planning meeting of the whole "
                                             "department, with every open question listed at the end");
    m_folder.write("yaml.md", "# " + yaml.toUtf8() + "\n");
    // Forty notes share one title, which makes the list longer than the popup may be. The padded
    // numbers give the names n00 to n39.
    for (int i = 0; i < 40; ++i)
        m_folder.write(QStringLiteral("many/n%1.md").arg(i, 2, 10, QLatin1Char('0')), "# Note\n");
    struct Case {
        const char *name;
        QSize window;
        bool withLongTitle;
    };
    // The window is never narrower than its minimum (wider than the picker's bound), so the
    // section always has room for the picker's 360.
    const Case cases[] = {
        {"short titles", {1120, 720}, false},
        {"a title longer than the picker may be", {800, 720}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the folder back before each case, so the result does not depend on the order of the
        // table.
        QFile::remove(m_folder.filePath("long.md"));
        if (c.withLongTitle)
            m_folder.write("long.md", "# " + longTitle.toUtf8() + "\n");
        // The old view goes before the new one is made, so the lookups below find the picker of
        // this case's window.
        delete m_view;
        makeView(c.window);
        openThroughPanel(m_folder.path());
        child<WorkspaceSidebarRow>("workspaceSectionBacklinks")->click();
        // Lets pending layout work finish, so the widths read below are the final ones.
        QCoreApplication::processEvents();
        auto *picker = child<WorkspaceDocumentPicker>("workspaceBacklinksPicker");
        ASSERT_NE(picker, nullptr);
        // Selects a title and returns the text the closed picker shows for it, which may be
        // shortened. EXPECT is used because ASSERT returns without a value and cannot stand in a
        // lambda that returns one. A missing title gives the index -1.
        const auto choose = [&](const QString &title) {
            const int item = picker->findText(title);
            EXPECT_GE(item, 0) << title.toStdString();
            picker->setCurrentIndex(item);
            return picker->shownText();
        };
        // Within its bound, never past the section's edge.
        EXPECT_LE(picker->width(), picker->maximumWidth());
        // Maps the picker's right edge into the view's coordinates, so the offsets of all parents
        // between them count too.
        EXPECT_LE(picker->mapTo(m_view, QPoint(picker->width(), 0)).x(), m_view->width());
        EXPECT_EQ(choose(yaml), yaml);
        if (c.withLongTitle) {
            const QString shown = choose(longTitle);
            // U+2026 is the ellipsis. The title must be cut in the middle: the part before the
            // ellipsis has to begin the full title and the part after it has to end it.
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(longTitle.startsWith(shown.section(QChar(0x2026), 0, 0))) << "the start stays";
            EXPECT_TRUE(longTitle.endsWith(shown.section(QChar(0x2026), 1))) << "the end stays";
            // Every string ends with the empty string, so a title cut at its end would pass the
            // check above. This one requires that some of the end is really shown.
            EXPECT_FALSE(shown.section(QChar(0x2026), 1).isEmpty());
        } else {
            // Without the long title the picker must stay narrower than its bound; a fixed width
            // at the maximum would pass the earlier checks but fail here.
            EXPECT_LT(picker->width(), picker->maximumWidth()) << "as wide as its longest title";
        }

        // The look, for a person to compare with the design.
        if (const QString shots = qEnvironmentVariable("CORVANE_TEST_SHOTS"); !shots.isEmpty() && c.withLongTitle) {
            // Runs only when the environment variable names a folder, so an ordinary run writes no
            // picture. mkpath also succeeds if the folder exists.
            QDir().mkpath(shots);
            m_view->grab().save(shots + QStringLiteral("/workspace-backlinks-picker.png"));
        }

        // The popup shows at most 15 rows of the 45 and scrolls the rest.
        picker->showPopup();
        QWidget *popup = picker->view()->window();
        // Showing the popup may take some turns of the event loop, and its heights are worth
        // reading only once it is visible.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return popup->isVisible(); }));
        const int row = picker->view()->sizeHintForRow(0);
        // Half a row is allowed above the limit. With rows of 20 pixels and 15 visible rows, the
        // viewport may be up to 310 pixels high.
        EXPECT_LE(picker->view()->viewport()->height(), WorkspaceDocumentPicker::visibleRows * row + row / 2);
        // The lower bound catches a popup that has collapsed to a few rows, which the upper bound
        // alone would accept: at 20 pixels a row, at least 200.
        EXPECT_GE(picker->view()->viewport()->height(), 10 * row);
        // Closed before the next pass deletes the view that owns the picker.
        picker->hidePopup();
    }
}

TEST_F(WorkspaceViewTest, GraphClickSelectsAndASecondClickOpens) {
    writeNotes();
    makeView();
    openThroughPanel(m_folder.path());
    child<WorkspaceSidebarRow>("workspaceSectionGraph")->click();
    EXPECT_EQ(caption("workspaceGraphCaption"), QString::fromUtf8("3 NODES  ·  3 LINKS"));
    auto *canvas = child<WorkspaceGraphCanvas>("workspaceGraphCanvas");
    const auto positions = WorkspaceGraphCanvas::nodePositions(canvas->graph(), canvas->areaSize());
    // Aims 10 pixels to the right of the node's position, so the node must react to an area and
    // not just to its exact point.
    const QPoint gamma = (positions.value("notes/gamma.md") +
                          QPointF(WorkspaceGraphCanvas::padding + 10, WorkspaceGraphCanvas::padding)).toPoint();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, gamma);
    EXPECT_EQ(m_view->selectedDocumentID(), "notes/gamma.md");
    EXPECT_TRUE(m_opened.isEmpty());
    // Far from every node: nothing changes.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 2, canvas->height() / 2));
    // The click on empty ground neither clears nor moves the selection. That is why the next click
    // on Gamma is a click on the selected node and opens it, although it does not directly follow
    // the first.
    EXPECT_EQ(m_view->selectedDocumentID(), "notes/gamma.md");
    QTest::mouseClick(canvas, Qt::LeftButton, {}, gamma);
    EXPECT_EQ(m_opened, QList<QUrl>({QUrl::fromLocalFile(m_folder.filePath("notes/gamma.md"))}));
    EXPECT_EQ(m_view->selectedDocumentID(), "notes/gamma.md");
}

TEST_F(WorkspaceViewTest, EmptyFolderShowsNoDocumentsMessage) {
    // A file that is not Markdown shows that such files are left out; a completely empty folder
    // would not test that.
    m_folder.write("readme.txt", "not markdown");
    makeView();
    openThroughPanel(m_folder.path());
    // An open folder without documents differs from no folder: the sections stay reachable, each
    // with a count of zero or a message of its own.
    EXPECT_NE(child<QStackedWidget>("workspaceDetail")->currentWidget()->objectName(), "workspaceEmptyState");
    EXPECT_EQ(caption("workspaceDocumentsCaption"), "0 DOCUMENTS");
    EXPECT_EQ(child<PDFRoleLabel>("workspaceDocumentCount")->text(), "0 documents");
    EXPECT_EQ(visibleEmptyTitle(areaOf(child<WorkspaceDocumentList>("workspaceDocumentsList"))),
              "No Markdown documents");
    child<WorkspaceSidebarRow>("workspaceSectionGraph")->click();
    EXPECT_EQ(caption("workspaceGraphCaption"), QString::fromUtf8("0 NODES  ·  0 LINKS"));
    child<WorkspaceSidebarRow>("workspaceSectionBacklinks")->click();
    // The one item left is the placeholder.
    EXPECT_EQ(child<QComboBox>("workspaceBacklinksPicker")->count(), 1);
}

TEST_F(WorkspaceViewTest, FailedOpenShowsTheErrorAndKeepsTheView) {
    writeNotes();
    makeView();
    openThroughPanel(m_folder.path());
    // A copy of the state from before the failure, which the view's later snapshot is compared
    // with.
    const WorkspaceSnapshot before = m_view->snapshot();
    child<QAbstractButton>("workspaceChooseFolderButton")->click();
    // Choosing a file instead of a folder is what makes the open fail.
    ASSERT_TRUE(m_dialogs->chooseOpen({QUrl::fromLocalFile(m_folder.filePath("beta.md"))}));
    // The failure is reported asynchronously, so the alert has to be awaited before its texts are
    // read.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return m_alerts->pendingCount() == 1; }));
    EXPECT_EQ(m_alerts->shown().constFirst().request.messageText, "Workspace Error");
    EXPECT_EQ(m_alerts->shown().constFirst().request.informativeText, "Choose a valid workspace folder.");
    EXPECT_EQ(m_view->errorMessage(), "Choose a valid workspace folder.");
    // A failed open must also end the busy state, or the refresh button would stay disabled.
    EXPECT_FALSE(m_view->isRefreshing());
    EXPECT_TRUE(child<QAbstractButton>("workspaceRefreshButton")->isEnabled());
    EXPECT_EQ(m_view->snapshot(), before);
    ASSERT_TRUE(m_alerts->answer(0));
    // The error message lives as long as its alert: it is set while the alert waits and gone once
    // it is answered.
    EXPECT_FALSE(m_view->errorMessage());
}

TEST_F(WorkspaceViewTest, RefreshIsDisabledWhileItRunsAndAfterAFailureEnabledAgain) {
    writeNotes();
    makeView();
    openThroughPanel(m_folder.path());
    auto *refresh = child<QAbstractButton>("workspaceRefreshButton");
    m_folder.write("delta.md", "# Delta\n");
    // The pool held, so the re-index is still running when its state is read.
    auto gate = std::make_unique<TestSupport::PoolGate>();
    refresh->click();
    // Read directly after the click without a turn of the event loop, so the busy state must be
    // set by the click itself.
    EXPECT_TRUE(m_view->isRefreshing());
    EXPECT_FALSE(refresh->isEnabled());
    // Lets the pool go on. This has to come before the wait, as the refresh cannot finish while
    // the gate is held.
    gate.reset();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !m_view->isRefreshing(); }));
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(titles("workspaceDocumentsList"), QStringList({"Alpha", "Beta", "Delta", "Gamma"}));

    // The folder gone: the refresh fails with the index's text, the list stays as it was.
    ASSERT_TRUE(QDir(m_folder.path()).removeRecursively());
    refresh->click();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !m_view->isRefreshing(); }));
    EXPECT_TRUE(refresh->isEnabled());
    // Exactly one alert in the whole test, so the first, successful refresh raised none.
    ASSERT_EQ(m_alerts->shown().size(), 1);
    EXPECT_EQ(m_alerts->shown().constFirst().request.informativeText, "Choose a valid workspace folder.");
    EXPECT_EQ(titles("workspaceDocumentsList").size(), 4);
}

// The folder exists but cannot be listed. Tests run as root, who reads everything, so this step
// runs again in a child process as "nobody" (setpriv), the folder closed to everybody.
TEST_F(WorkspaceViewTest, UnreadableFolderShowsTheReadError) {
    // The variable tells which part this process plays. If it is set, this is the child started
    // further down, and its value is the closed folder.
    const QByteArray folder = qgetenv("CORVANE_UNREADABLE_FOLDER");
    if (!folder.isEmpty()) {
        makeView();
        openThroughPanel(QString::fromUtf8(folder));
        ASSERT_EQ(m_alerts->shown().size(), 1);
        EXPECT_EQ(m_alerts->shown().constFirst().request.informativeText, "The workspace folder could not be read.");
        EXPECT_EQ(child<QStackedWidget>("workspaceDetail")->currentWidget()->objectName(), "workspaceEmptyState");
        // Ends the child's part here, before the code that would start another process.
        return;
    }
    // Changing to another user needs root's rights, so without them the test is skipped and not
    // failed.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the step as another user";
    QTemporaryDir outer(QStringLiteral("/tmp/corvane-unreadable-XXXXXX"));
    ASSERT_TRUE(outer.isValid());
    // A QTemporaryDir is open to its owner alone. Others need read and execute here to reach the
    // inner folder; otherwise the child would be stopped one level too early.
    QFile::setPermissions(outer.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString closed = outer.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(closed));
    // Creates an empty note, so the folder is not empty and a missing error could not be put down
    // to that.
    QFile(closed + "/note.md").open(QIODevice::WriteOnly);
    // No permission bits at all: root still gets in, but nobody does not.
    QFile::setPermissions(closed, QFileDevice::Permissions());
    // From here on the name child means this process and hides the fixture's lookup helper of the
    // same name.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_UNREADABLE_FOLDER"), closed);
    // The child starts from a copy of root's environment, so the home and temporary folders are
    // replaced by ones outside root's own home.
    env.insert(QStringLiteral("HOME"), outer.path());
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    // The child must not write pictures into a folder meant for this run.
    env.remove(QStringLiteral("CORVANE_TEST_SHOTS"));
    child.setProcessEnvironment(env);
    // Puts standard error into the same stream, so the output printed on a failure is complete.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Drops the user, the group and root's extra groups, any of which could still give access. The
    // filter limits the child to this one test; without it the whole binary would run again.
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=WorkspaceViewTest.UnreadableFolderShowsTheReadError")});
    // Also false if setpriv could not be started, not just after 60 seconds without an end.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    // Gives the owner access again, so the temporary folder can be removed when it goes out of
    // scope.
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when the filter matches nothing or the test is skipped. This line in
    // the output proves that one test ran and passed.
    EXPECT_THAT(output.toStdString(), HasSubstr("[  PASSED  ] 1 test"));
}

TEST(WorkspaceTextTest, ExcerptLineDropsTheTitle) {
    // The excerpt starts with the title on purpose, so that falling back to it shows whether it is
    // cleaned as well.
    const WorkspaceDocument plan(QStringLiteral("plan.md"), QUrl::fromLocalFile("/w/plan.md"), QStringLiteral("Plan"),
                                 QStringLiteral("plan.md"), QStringLiteral("Plan the excerpt"), {}, std::nullopt);
    struct Case {
        const char *text;
        const char *cleaned;
    };
    // Outer white space goes first, also the no-break space and the line separator, then the title
    // with a single blank after it: "Plan  budget" keeps its second blank. The title must match in
    // case and end at a word boundary, so "plan budget" and "Planning budget" stay whole.
    const Case cases[] = {
        {"Plan budget", "budget"},  {"Plan  budget", " budget"}, {"Planning budget", "Planning budget"},
        {"plan budget", "plan budget"}, {"  Plan \n", ""},        {"\u00A0Plan budget\u2028", "budget"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WorkspaceDocumentListModel::cleanedExcerpt(QString::fromUtf8(c.text), plan), QString::fromUtf8(c.cleaned))
            << c.text;
    // A snippet that is the title alone gives way to the document's own excerpt, cleaned too.
    WorkspaceDocumentListModel model;
    // Snippets belong to items by position. " Plan " is cleaned to nothing, so row 0 takes "Plan
    // the excerpt", cleaned to "the excerpt"; "Plan  x" leaves " x", which is not empty, so row 1
    // keeps it.
    model.setItems({plan, plan}, {QStringLiteral(" Plan "), QStringLiteral("Plan  x")});
    EXPECT_EQ(model.excerptLine(0), "the excerpt");
    EXPECT_EQ(model.excerptLine(1), " x");
}

TEST(WorkspaceTextTest, CountsTakeTheSingularOnlyForOne) {
    struct Case {
        qint64 count;
        const char *text;
    };
    // Zero and negative counts take the plural, so the test is for exactly 1 and not for "at most
    // 1".
    const Case cases[] = {{0, "0 matches"}, {1, "1 match"}, {2, "2 matches"}, {-1, "-1 matches"}};
    for (const Case &c : cases)
        EXPECT_EQ(KnowledgeWorkspaceView::localizedCount(c.count, "%lld match", "%lld matches"), c.text);
    // The lookup by name depends on case, and an unknown name gives no section instead of a
    // default one.
    EXPECT_EQ(KnowledgeWorkspaceView::section("Graph"), KnowledgeWorkspaceView::Section::graph);
    EXPECT_EQ(KnowledgeWorkspaceView::section("graph"), std::nullopt);
}

} // namespace

namespace {

// A screen reader changes section through a row's toggle action (no click); exactly one row reads
// as checked, also after toggling the checked one; entering Search puts the cursor in its field.
TEST_F(WorkspaceViewTest, SectionRowsActOnTheScreenReadersToggleAndSearchTakesTheCursor) {
    writeNotes();
    KnowledgeWorkspaceView &view = makeView();
    openThroughPanel(m_folder.path());
    const QStringList sections{"Documents", "Search", "Backlinks", "Graph"};
    // Graph comes twice in a row to toggle the row that is already checked, and Search comes again
    // to show that the cursor returns to the field on a later visit.
    for (const QString section : {"Search", "Graph", "Graph", "Documents", "Search"}) {
        SCOPED_TRACE(section.toStdString());
        auto *row = child<WorkspaceSidebarRow>(("workspaceSection" + section).toUtf8().constData());
        ASSERT_TRUE(TestSupport::doAccessibleAction(row, QAccessibleActionInterface::toggleAction()));
        EXPECT_EQ(KnowledgeWorkspaceView::rawValue(view.selectedSection()), section);
        // Counts over all four rows. Checking the toggled row alone would miss an older one that
        // still reads as checked.
        int checked = 0;
        for (const QString &each : sections)
            checked += TestSupport::readsChecked(child<WorkspaceSidebarRow>(("workspaceSection" + each).toUtf8().constData())) ? 1 : 0;
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(TestSupport::readsChecked(row));
        if (section == "Search") {
            EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>("workspaceSearchField"));
        }
    }
}

TEST_F(WorkspaceViewTest, EveryTabStopIsNamedAndShowsFocus) {
    ApplicationPalette::follow();
    // The destructor stops the palette from following when the test function ends, also when a
    // failed ASSERT leaves it early.
    struct Following {
        ~Following() { ApplicationPalette::stopFollowing(); }
    } following;
    writeNotes();
    KnowledgeWorkspaceView &view = makeView();
    openThroughPanel(m_folder.path());
    view.setSelectedDocumentID("alpha.md");
    using Section = KnowledgeWorkspaceView::Section;
    // The order matters, as the list is compared with the tab stops in the order they are reached:
    // the buttons first, then the section rows, then the section's own stop.
    const QStringList chrome{"workspaceChooseFolderButton", "workspaceRefreshButton", "workspaceCloseFolderButton",
                             "workspaceSectionDocuments",   "workspaceSectionSearch", "workspaceSectionBacklinks",
                             "workspaceSectionGraph"};
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        // Search adds just its field, as the query is empty and there are no results to reach.
        // Graph adds nothing, so the canvas is not a tab stop.
        const std::pair<Section, QStringList> sections[] = {
            {Section::documents, chrome + QStringList{"workspaceDocumentsList"}},
            {Section::search, chrome + QStringList{"workspaceSearchField"}},
            {Section::backlinks, chrome + QStringList{"workspaceBacklinksPicker"}},
            {Section::graph, chrome},
        };
        for (const auto &[section, expected] : sections) {
            const QString label = TestSupport::appearanceName(appearance) + "-" + KnowledgeWorkspaceView::rawValue(section);
            SCOPED_TRACE(label.toStdString());
            view.setSelectedSection(section);
            QCoreApplication::processEvents();
            EXPECT_EQ(TestSupport::checkTabOrder(view, label), expected);
        }
    }
    // Space and Enter act on the row the keyboard reached: a section row shows its section, the
    // list's current row opens its document.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    // Enter on the number pad carries the keypad modifier, as it does on a real keyboard, so a
    // check for no modifiers at all would miss it.
    for (const auto &[key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Goes back to Documents first; otherwise Graph would still be selected from the previous
        // key and a key without effect would pass.
        view.setSelectedSection(Section::documents);
        auto *row = child<WorkspaceSidebarRow>("workspaceSectionGraph");
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, key, modifiers);
        EXPECT_EQ(view.selectedSection(), Section::graph);
        view.setSelectedSection(Section::documents);
        QCoreApplication::processEvents();
        auto *list = child<WorkspaceDocumentList>("workspaceDocumentsList");
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(1, 0));
        // Emptied directly before the key press, so the one entry expected below comes from this
        // key and not from an earlier pass.
        m_opened.clear();
        QTest::keyClick(list, key, modifiers);
        // ASSERT, because front() must not be called on an empty list.
        ASSERT_EQ(m_opened.size(), 1);
        EXPECT_EQ(m_opened.front().fileName(), "beta.md");
    }
}

} // namespace
