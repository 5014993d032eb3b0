/*
 * Exercises the workspace window controller from outside: its environment is filled with fakes,
 * showWindow() is called, and the window, the beep count and the stored frame are checked. The
 * fixture adds optional services and a beep to a base that supplies the manager, the defaults and
 * a folder of notes. Services share that manager, so a workspace opened before the window exists
 * is what the window shows. The last test skips the controller, drives the bare view through its
 * sections and saves an image of each.
 */
#include "KnowledgeWorkspaceWindowController.h"

#include "FakeSystemBeep.h"
#include "OptionalFeatureServices.h"
#include "WidgetTestSupport.h"
#include "WorkspaceGraphCanvas.h"
#include "WorkspaceTestFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

class WorkspaceWindowControllerTest : public WorkspaceViewTest {
protected:
    // With false, the lambda returns the null pointer m_services starts with, which is how a test
    // gets a controller without services. The lambda holds its own copy of the pointer, so a later
    // call that replaces m_services leaves an earlier controller's services alone.
    KnowledgeWorkspaceWindowController::Environment environment(bool withServices) {
        KnowledgeWorkspaceWindowController::Environment env;
        if (withServices)
            m_services = std::make_shared<OptionalFeatureServices>(m_manager, *m_defaults);
        auto services = m_services;
        env.featureServices = [services] { return services; };
        env.beep = m_beep;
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
    EXPECT_EQ(m_beep->count(), 2);
    EXPECT_EQ(controller.window(), nullptr);
}

TEST_F(WorkspaceWindowControllerTest, OneWindowThatClosingOnlyHidesAndKeepsItsFrame) {
    writeNotes();
    TestSupport::await(m_manager->openWorkspace(QUrl::fromLocalFile(m_folder.path())));
    {
        // The inner block destroys this controller and its services before the second one is made,
        // so only the defaults can carry the frame across.
        KnowledgeWorkspaceWindowController controller(environment(true));
        controller.showWindow();
        KnowledgeWorkspaceView *window = controller.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->size(), QSize(1120, 720));
        EXPECT_EQ(window->minimumSize(), QSize(780, 520));
        EXPECT_EQ(window->windowTitle(), "Workspace");
        // It shows what the provider holds, without opening anything itself.
        EXPECT_EQ(window->snapshot().documents().size(), 3);

        window->setSelectedSection(KnowledgeWorkspaceView::Section::search);
        // Typed as key presses, so the query passes through the field as it would for a user.
        // Alpha and Beta contain "budget" and Gamma doesn't, hence the 2 results below.
        QTest::keyClicks(window->findChild<QLineEdit *>("workspaceSearchField"), "budget");
        // Larger than the 780 by 520 minimum, so it isn't clamped, and different from the initial
        // 1120 by 720, so the last check can't pass on the initial size.
        window->resize(900, 600);
        window->close();
        EXPECT_FALSE(window->isVisible());
        controller.showWindow();
        // The same pointer, not just an equal window: section, query and results survive because
        // nothing was rebuilt.
        EXPECT_EQ(controller.window(), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->selectedSection(), KnowledgeWorkspaceView::Section::search);
        EXPECT_EQ(window->query(), "budget");
        EXPECT_EQ(window->searchResults().size(), 2);
        window->hide();
        EXPECT_EQ(m_beep->count(), 0);
        ASSERT_TRUE(m_defaults->dataForKey(KnowledgeWorkspaceWindowController::frameKey));
    }
    // A new window restores the kept frame.
    KnowledgeWorkspaceWindowController again(environment(true));
    again.showWindow();
    ASSERT_NE(again.window(), nullptr);
    EXPECT_EQ(again.window()->size(), QSize(900, 600));
}

// The window in each section, light and dark, for a person to look at.
TEST_F(WorkspaceWindowControllerTest, Screenshots) {
    writeNotes();
    // Each note links to Alpha and to the next note. The modulo closes the ring: note 5 links to
    // note 0.
    for (int i = 0; i < 6; ++i)
        m_folder.write(QStringLiteral("area/note %1.md").arg(i),
                       QStringLiteral("# Note %1\n#area\n\nA note that links to [[Alpha]] and [[Note %2]].\n")
                           .arg(i)
                           .arg((i + 1) % 6)
                           .toUtf8());
    for (auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        const QString name = TestSupport::appearanceName(appearance);
        makeView();
        TestSupport::grab(*m_view, name + "-empty");
        openThroughPanel(m_folder.path());
        TestSupport::grab(*m_view, name + "-documents");
        m_view->setSelectedSection(KnowledgeWorkspaceView::Section::search);
        QTest::keyClicks(child<QLineEdit>("workspaceSearchField"), "budget");
        TestSupport::grab(*m_view, name + "-search");
        // Beta is the note that both Alpha and Gamma link to, so its backlinks section has
        // something to show.
        m_view->setSelectedDocumentID("beta.md");
        m_view->setSelectedSection(KnowledgeWorkspaceView::Section::backlinks);
        TestSupport::grab(*m_view, name + "-backlinks");
        m_view->setSelectedSection(KnowledgeWorkspaceView::Section::graph);
        m_view->setSelectedDocumentID("alpha.md");
        const QImage graph = TestSupport::grab(*m_view, name + "-graph");
        EXPECT_FALSE(graph.isNull());
        // The view goes before the workspace is closed, and the QPointer then reads null. Closing
        // the workspace lets the dark pass begin with an empty view again.
        delete m_view.data();
        m_manager->closeWorkspace();
    }
}

} // namespace
