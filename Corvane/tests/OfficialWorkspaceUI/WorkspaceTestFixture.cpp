/*
 * Sets up a real workspace manager over scratch folders, then works the view through its own
 * widgets and reads the lists and captions back from them. SetUp makes the manager only. A test
 * calls makeView before openThroughPanel, titles or caption, since these look up their widgets
 * inside that view.
 */
#include "WorkspaceTestFixture.h"

#include "OfficialWorkspaceUI/WorkspaceCountCaption.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentList.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentListModel.h"
#include "WidgetTestSupport.h"

#include <QAbstractButton>

void WorkspaceViewTest::SetUp() {
    m_defaults = std::make_unique<Platform::UserDefaults>(m_scratch.filePath("defaults.json"));
    m_manager = std::make_shared<WorkspaceManager>(*m_defaults, QStringLiteral("KnowledgeWorkspaceBookmark"),
                                                   std::make_shared<Platform::FakeBookmark>());
    m_manager->setRefreshDelayForTesting(std::chrono::milliseconds(30));
}

void WorkspaceViewTest::TearDown() {
    // The view goes before the manager it was built on. Without a view the pointer is null and the
    // delete does nothing.
    delete m_view.data();
    m_manager->closeWorkspace();
    m_manager.reset();
}

void WorkspaceViewTest::writeNotes() {
    // The notes differ on purpose-built points: budget is in alpha and beta, the plan tag in alpha
    // and gamma, the review tag in gamma alone, and gamma sits in a subfolder.
    m_folder.write("alpha.md", "# Alpha\n#plan\n\nThe budget meeting. See [[Beta]].\nAlso [the beta](beta.md) here.\n");
    m_folder.write("beta.md", "# Beta\n\nA quiet note about the budget.\n");
    m_folder.write("notes/gamma.md", "# Gamma\n#plan #review\n\nLinks to [[Beta]] for review.\n");
}

KnowledgeWorkspaceView &WorkspaceViewTest::makeView(QSize size) {
    m_view = new KnowledgeWorkspaceView(m_manager, [this](const QUrl &url) { m_opened.append(url); },
                                        {m_dialogs, m_alerts, m_reveal});
    TestSupport::showOffscreen(*m_view, size);
    return *m_view;
}

void WorkspaceViewTest::openThroughPanel(const QString &folder) {
    // Counted before the click, so the check also holds when a test opens a second folder.
    const qsizetype panels = m_dialogs->openPanels().size();
    child<QAbstractButton>("workspaceChooseFolderButton")->click();
    ASSERT_EQ(m_dialogs->openPanels().size(), panels + 1);
    EXPECT_EQ(m_dialogs->openPanels().constLast().request.title, QStringLiteral("Choose Markdown Workspace"));
    EXPECT_TRUE(m_dialogs->openPanels().constLast().request.chooseDirectories);
    ASSERT_TRUE(m_dialogs->chooseOpen({QUrl::fromLocalFile(folder)}));
    // The lists can be read only once the refresh has ended.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !m_view->isRefreshing(); }));
}

QStringList WorkspaceViewTest::titles(const char *listName) const {
    QStringList out;
    auto *list = child<WorkspaceDocumentList>(listName);
    for (const WorkspaceDocument &document : list->listModel().documents())
        out.append(document.title());
    return out;
}

QString WorkspaceViewTest::caption(const char *name) const { return child<WorkspaceCountCaption>(name)->text(); }
