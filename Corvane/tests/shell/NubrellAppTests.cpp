/*
 * Checks how the application object is wired: that building it makes the optional features'
 * section appear in the preview pane, and that the standard environment and services have no gaps.
 * Both tests work on process-wide state, namely the standard defaults, the extension registry, the
 * shared feature services and the theme section factory, so the fixture resets these around each
 * test.
 */
#include "app/NubrellApp.h"

#include "NubrellExtensionRegistry.h"
#include "TestSupport.h"
#include "app/ScratchpadHotKeyManager.h"
#include "bootstrap/OptionalFeatureServices.h"
#include "document/MarkdownPreviewWindowController.h"
#include "fakes/FakeGlobalHotKeyBackend.h"
#include "foundation/Bookmark.h"
#include "foundation/UserDefaults.h"
#include "settings/PreviewSettingsView.h"
#include "themesettings/OfficialOptionalFeaturesSettingsView.h"
#include "workspace/WorkspaceManager.h"

#include <memory>

namespace {

class NubrellAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the shared store at a scratch file, so a test neither reads nor changes the
        // user's own settings.
        Platform::UserDefaults::standard().resetForTesting(m_dir.filePath("defaults.json"));
        NubrellExtensionRegistry::reset();
        OptionalFeatureServices::setShared(nullptr);
    }
    void TearDown() override {
        // Building the application leaves a factory behind; it is cleared so that later panes do
        // not use it after the services are gone.
        PreviewSettingsView::setThemeSectionFactory(nullptr);
        OptionalFeatureServices::setShared(nullptr);
        NubrellExtensionRegistry::reset();
    }
    TestSupport::ScratchDir m_dir;
};

TEST_F(NubrellAppTest, ThePreviewPaneShowsTheOptionalFeaturesThemeSection) {
    Platform::UserDefaults &defaults = Platform::UserDefaults::standard();
    MarkdownPreviewWindowController::Environment environment = MarkdownPreviewWindowController::Environment::standard();
    // The windows, the hot key manager, the features and the pane must all share one store.
    environment.defaults = &defaults;
    MarkdownPreviewWindowController windows(environment);
    ScratchpadHotKeyManager hotKey(defaults, std::make_shared<Platform::FakeGlobalHotKeyBackend>(), nullptr);
    // The features as the bootstrap installs them, without its workspace restore.
    NubrellApp app(windows, hotKey, NubrellApp::Services::standard(), [&defaults] {
        auto manager = std::make_shared<WorkspaceManager>(defaults, QStringLiteral("KnowledgeWorkspaceBookmark"),
                                                          Platform::Bookmark::standard());
        // Runs as part of building the application, so the services are in place before the pane
        // below is made.
        OptionalFeatureServices::setShared(std::make_shared<OptionalFeatureServices>(manager, defaults));
    });

    PreviewSettingsView pane(QStringLiteral("03"), defaults);
    const auto sections = pane.findChildren<OfficialOptionalFeaturesSettingsView *>();
    // An ASSERT, because first() needs a list that is not empty.
    ASSERT_EQ(sections.size(), 1);
    EXPECT_NE(sections.first()->section(), nullptr);
}

// What the program hands its windows and the application: every service there, since a window
// made over a missing one fails only when the user first reaches it.
TEST_F(NubrellAppTest, TheStandardWiringHandsEveryService) {
    const MarkdownPreviewWindowController::Environment environment =
        MarkdownPreviewWindowController::Environment::standard();
    // Goes through a real controller, so the document services checked are those it hands on, not
    // just those in the environment.
    MarkdownPreviewWindowController windows(environment);
    const DocumentServices &document = windows.services();
    const NubrellApp::Services app = NubrellApp::Services::standard();
    // Each check is worked out as the table is built, and the loop reports failures by name
    // without stopping at the first.
    const struct Case {
        const char *name;
        bool handed;
    } cases[] = {
        {"document beep", document.beep != nullptr},
        {"document alerts", document.alerts != nullptr},
        {"document file dialogs", document.fileDialogs != nullptr},
        {"document clipboard", document.clipboard != nullptr},
        {"document reveal", document.reveal != nullptr},
        {"document bookmarks", document.bookmarks != nullptr},
        {"document recents", document.recents != nullptr},
        {"document defaults", document.defaults != nullptr},
        {"windows' link opener", environment.externalOpener != nullptr},
        {"application defaults", app.defaults != nullptr},
        {"application alerts", app.alerts != nullptr},
        {"application link opener", app.urlOpener != nullptr},
        {"application reveal", app.reveal != nullptr},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.handed) << c.name;
}

} // namespace
