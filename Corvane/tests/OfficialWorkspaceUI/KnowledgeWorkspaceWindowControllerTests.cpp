/*
 * Tests the controller that shows the workspace window on request, and takes pictures of the view
 * in its sections. Each controller gets an environment built from the fixture's fakes, with or
 * without feature services; without them it beeps and makes no window. The window frame passes
 * from one controller to the next through the shared defaults, so the first has to be gone before
 * the second is tried. The picture test works on the fixture's own view and needs no controller.
 */
#include "OfficialWorkspaceUI/KnowledgeWorkspaceWindowController.h"

#include "OfficialWorkspaceUI/WorkspaceGraphCanvas.h"
#include "WidgetTestSupport.h"
#include "WorkspaceTestFixture.h"
#include "appearance/CorvaneAppearance.h"
#include "bootstrap/OptionalFeatureServices.h"
#include "fakes/FakeSystemBeep.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Builds on the view fixture to reuse its folder, manager and fakes, and adds what the controller
// needs besides them.
class WorkspaceWindowControllerTest : public WorkspaceViewTest {
protected:
    // Call it with true to create new services, replacing any earlier ones. With false in a fresh
    // fixture, m_services is still null and the controller gets a provider that returns null.
    KnowledgeWorkspaceWindowController::Environment environment(bool withServices) {
        KnowledgeWorkspaceWindowController::Environment env;
        if (withServices)
            m_services = std::make_shared<OptionalFeatureServices>(m_manager, *m_defaults);
        // The closure holds its own shared pointer, so the services live as long as the
        // environment does, even if m_services is replaced by a later call.
        auto services = m_services;
        env.featureServices = [services] { return services; };
        env.beep = m_beep;
        // A plain pointer: the fixture keeps ownership, so a controller must not outlive the test
        // that made it.
        env.defaults = m_defaults.get();
        env.openDocument = [this](const QUrl &url) { m_opened.append(url); };
        env.view = {m_dialogs, m_alerts, m_reveal};
        return env;
    }
    std::shared_ptr<OptionalFeatureServices> m_services;
    std::shared_ptr<Platform::FakeSystemBeep> m_beep = std::make_shared<Platform::FakeSystemBeep>();
};

TEST_F(WorkspaceWindowControllerTest, WithoutFeatureServicesOnlyBeeps) {
    KnowledgeWorkspaceWindowController controller(environment(false));
    controller.showWindow();
    controller.showWindow();
    // Two calls give two beeps, so the first failed attempt does not silence the next.
    EXPECT_EQ(m_beep->count(), 2);
    EXPECT_EQ(controller.window(), nullptr);
}

TEST_F(WorkspaceWindowControllerTest, OneWindowThatClosingOnlyHidesAndKeepsItsFrame) {
    writeNotes();
    // The workspace is opened and awaited before any controller exists, so the documents seen
    // later come from the manager's state.
    TestSupport::await(m_manager->openWorkspace(QUrl::fromLocalFile(m_folder.path())));
    {
        KnowledgeWorkspaceWindowController controller(environment(true));
        controller.showWindow();
        KnowledgeWorkspaceView *window = controller.window();
        ASSERT_NE(window, nullptr);
        // Sizes are read after the window system has shown the window, as it may still change them
        // until then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The default size applies because no frame has been stored yet.
        EXPECT_EQ(window->size(), QSize(1120, 720));
        EXPECT_EQ(window->minimumSize(), QSize(780, 520));
        EXPECT_EQ(window->windowTitle(), "Workspace");
        // It shows what the provider holds, without opening anything itself.
        EXPECT_EQ(window->snapshot().documents().size(), 3);

        window->setSelectedSection(KnowledgeWorkspaceView::Section::search);
        QTest::keyClicks(window->findChild<QLineEdit *>("workspaceSearchField"), "budget");
        // This size differs from both the default of 1120 by 720 and the minimum of 780 by 520, so
        // finding it again later cannot be chance.
        window->resize(900, 600);
        window->close();
        EXPECT_FALSE(window->isVisible());
        controller.showWindow();
        // The same pointer after closing and showing: the window was hidden and not deleted, which
        // is why its section, query and results are still there.
        EXPECT_EQ(controller.window(), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->selectedSection(), KnowledgeWorkspaceView::Section::search);
        EXPECT_EQ(window->query(), "budget");
        EXPECT_EQ(window->searchResults().size(), 2);
        window->hide();
        EXPECT_EQ(m_beep->count(), 0);
        // The frame is already stored while the first controller still exists, and ASSERT ends the
        // test here if it is not.
        ASSERT_TRUE(m_defaults->dataForKey(KnowledgeWorkspaceWindowController::frameKey));
    }
    // A new window restores the kept frame.
    KnowledgeWorkspaceWindowController again(environment(true));
    // The first controller and its window ended with the block above, so the size can only come
    // from the defaults.
    again.showWindow();
    ASSERT_NE(again.window(), nullptr);
    EXPECT_EQ(again.window()->size(), QSize(900, 600));
}

// The window in each section, light and dark, for a person to look at; each shot is checked for
// what it shows: the sidebar on the rail's ground, the detail on the paper's, and their texts
// readable on them in the appearance's ink.
TEST_F(WorkspaceWindowControllerTest, Screenshots) {
    writeNotes();
    // The six notes link in a ring, note 5 back to note 0, and each links to Alpha as well, so the
    // graph has more than the three basic nodes to draw.
    for (int i = 0; i < 6; ++i)
        m_folder.write(QStringLiteral("area/note %1.md").arg(i),
                       QStringLiteral("# Note %1\n#area\n\nA note that links to [[Alpha]] and [[Note %2]].\n")
                           .arg(i)
                           .arg((i + 1) % 6)
                           .toUtf8());
    using Role = CorvaneAppearance::Role;
    for (auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        const QString name = TestSupport::appearanceName(appearance);
        // Uses m_view at the time of the call, so it can be defined before the view is made. A
        // failed ASSERT inside leaves just this lambda, and the other pictures are still taken.
        const auto shows = [&](const QString &label) {
            SCOPED_TRACE(label.toStdString());
            const QImage shot = TestSupport::grab(*m_view, label);
            // Returns a widget's rectangle in the view's coordinates, the ones used to look into
            // the picture. It is empty for a hidden or missing widget, and a missing one is also
            // reported as a failure.
            const auto area = [&](const char *object) {
                QWidget *widget = m_view->findChild<QWidget *>(QString::fromLatin1(object));
                EXPECT_NE(widget, nullptr) << object;
                return widget && widget->isVisible() ? QRect(widget->mapTo(m_view.data(), QPoint()), widget->size()) : QRect();
            };
            const QRect sidebar = area("workspaceSidebar");
            const QRect detail = area("workspaceDetail");
            ASSERT_FALSE(sidebar.isEmpty());
            ASSERT_FALSE(detail.isEmpty());
            EXPECT_EQ(TestSupport::groundOf(shot, sidebar), CorvaneAppearance::color(Role::rail, appearance));
            EXPECT_EQ(TestSupport::groundOf(shot, detail), CorvaneAppearance::color(Role::paper, appearance));
            const QRect folderName = area("workspaceFolderName");
            // A hidden folder name has no ink to measure, so the contrast check is left out then.
            if (!folderName.isEmpty()) {
                EXPECT_GE(TestSupport::contrastRatio(TestSupport::inkOf(shot, folderName), TestSupport::groundOf(shot, sidebar)), 4.5);
            }
        };
        // Made while the appearance is forced, and pictured once before a folder is open.
        makeView();
        shows(name + "-empty");
        openThroughPanel(m_folder.path());
        shows(name + "-documents");
        m_view->setSelectedSection(KnowledgeWorkspaceView::Section::search);
        QTest::keyClicks(child<QLineEdit>("workspaceSearchField"), "budget");
        shows(name + "-search");
        m_view->setSelectedDocumentID("beta.md");
        m_view->setSelectedSection(KnowledgeWorkspaceView::Section::backlinks);
        shows(name + "-backlinks");
        m_view->setSelectedSection(KnowledgeWorkspaceView::Section::graph);
        m_view->setSelectedDocumentID("alpha.md");
        shows(name + "-graph");
        // The guarded pointer becomes null with the delete, so the next appearance starts with a
        // new view.
        delete m_view.data();
        // The manager outlives the view. Without closing the workspace, the next pass would not
        // begin without a folder, as its "-empty" picture needs.
        m_manager->closeWorkspace();
    }
}

} // namespace
