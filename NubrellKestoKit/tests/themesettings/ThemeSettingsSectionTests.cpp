/*
 * Drives the preview theme picker as a user would and checks what reaches the stored defaults, the
 * extension registry, the error line and finally a rendered page. The fixture resets the state
 * these share, so services have to be installed before a view that relies on the shared instance
 * is built. A pick starts an asynchronous change, and tests wait for the section to stop working
 * before they look at its outcome. A services subclass that always throws supplies the failure
 * path.
 */
#include "MarkdownRenderer.h"
#include "NubrellExtensionRegistry.h"
#include "TestSupport.h"
#include "WebTestSupport.h"
#include "WidgetTestSupport.h"
#include "bootstrap/OptionalCustomizationError.h"
#include "bootstrap/OptionalFeatureServices.h"
#include "foundation/Bookmark.h"
#include "foundation/UserDefaults.h"
#include "themesettings/OfficialOptionalFeaturesSettingsView.h"
#include "themesettings/OptionalFeaturesSettingsSection.h"
#include "themesettings/SettingsErrorLine.h"
#include "web/PageLoader.h"
#include "web/PageProfile.h"
#include "workspace/WorkspaceManager.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace {

using Platform::PageAppearance;

// Services whose change fails, to show the error line (the real services cannot fail from the
// picker, whose ids are always known).
class FailingServices : public OptionalFeatureServices {
public:
    using OptionalFeatureServices::OptionalFeatureServices;
    // The co_return after the throw is unreachable but makes this a coroutine. The exception is
    // therefore stored in the task and surfaces where the caller awaits it; without it the throw
    // would happen in the call itself.
    QCoro::Task<void> selectCustomization(QString) override {
        ++calls;
        throw OptionalCustomizationError();
        co_return;
    }
    int calls = 0;
};

// Defaults, the extension registry and the shared services outlive a single test, so they are
// reset on both sides of each one.
class ThemeSection : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the manager below is built on these defaults.
        defaults().resetForTesting(scratch.filePath("defaults.json"));
        NubrellExtensionRegistry::reset();
        OptionalFeatureServices::setShared(nullptr);
        manager = std::make_shared<WorkspaceManager>(defaults(), QStringLiteral("KnowledgeWorkspaceBookmark"),
                                                     Platform::Bookmark::standard());
    }
    void TearDown() override {
        OptionalFeatureServices::setShared(nullptr);
        NubrellExtensionRegistry::reset();
    }
    static Platform::UserDefaults &defaults() { return Platform::UserDefaults::standard(); }
    // Publishes the services as the shared instance and registers the theme's provider. Call it
    // before building a view without arguments: such a view has no section when no services are
    // shared.
    std::shared_ptr<OptionalFeatureServices> installServices() {
        auto services = std::make_shared<OptionalFeatureServices>(manager, defaults());
        OptionalFeatureServices::setShared(services);
        services->installRenderServices();
        return services;
    }
    // Found by object name; null when the view has no picker, which the test without services
    // relies on.
    static QComboBox *picker(QWidget &view) { return view.findChild<QComboBox *>("previewThemePicker"); }
    static SettingsErrorLine *errorLine(QWidget &view) { return view.findChild<SettingsErrorLine *>("previewThemeError"); }
    // Emits the signal Qt sends for a user's choice without moving the combo's current row. Text
    // that changes afterwards was therefore set by the section, not by this helper.
    static void pickRow(QComboBox *combo, int row) { emit combo->activated(row); }
    // Returns false if the change is still running when the wait gives up, so callers wrap it in
    // ASSERT_TRUE.
    static bool waitForChange(OptionalFeaturesSettingsSection *section) {
        return TestSupport::waitUntil([&] { return !section->isWorking(); });
    }

    TestSupport::ScratchDir scratch;
    std::shared_ptr<WorkspaceManager> manager;
};

TEST_F(ThemeSection, WithoutServicesItShowsNothing) {
    OfficialOptionalFeaturesSettingsView view;
    TestSupport::showOffscreen(view, QSize(200, 40));
    EXPECT_EQ(view.section(), nullptr);
    EXPECT_EQ(picker(view), nullptr);
}

TEST_F(ThemeSection, ThePickerShowsTheStoredThemeAndShowingItStoresNothing) {
    installServices();
    // The last two cases hold values that name no theme: one differs only in case, the other isn't
    // a string. Both show the first theme, Print Clean.
    const std::vector<std::tuple<const char *, QVariant, QString>> cases{
        {"nothing stored", QVariant(), "Print Clean"},
        {"focus dark", QStringLiteral("focus-dark"), "Focus Dark"},
        {"blog preview", QStringLiteral("blog-preview"), "Blog Preview"},
        {"another string", QStringLiteral("Blog-Preview"), "Print Clean"},
        {"a number", QVariant(qint64(1)), "Print Clean"},
    };
    for (const auto &[name, stored, shown] : cases) {
        SCOPED_TRACE(name);
        defaults().setValue(QStringLiteral("SelectedOptionalTheme"), stored);
        // A change of theme raises this revision, so an equal value at the end shows that merely
        // displaying the picker started none.
        const quint64 revision = NubrellExtensionRegistry::runtimeState().revision();
        OfficialOptionalFeaturesSettingsView view;
        TestSupport::showOffscreen(view);
        QComboBox *combo = picker(view);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0), "Print Clean");
        EXPECT_EQ(combo->itemText(2), "Blog Preview");
        EXPECT_EQ(combo->currentText(), shown);
        EXPECT_EQ(combo->accessibleName(), "Preview Theme");
        EXPECT_FALSE(errorLine(view)->isVisible());
        QCoreApplication::processEvents(); // the on-screen refresh
        EXPECT_EQ(combo->currentText(), shown);
        // An unusable value is left as stored, not replaced by the theme shown in its place:
        // "Blog-Preview" stays "Blog-Preview" while the picker reads Print Clean.
        EXPECT_EQ(defaults().objectForKey(QStringLiteral("SelectedOptionalTheme")), stored);
        EXPECT_EQ(NubrellExtensionRegistry::runtimeState().revision(), revision);
    }
}

TEST_F(ThemeSection, APickChangesTheThemeOnceAndASecondPickMeanwhileIsDropped) {
    installServices();
    OfficialOptionalFeaturesSettingsView view;
    TestSupport::showOffscreen(view);
    QComboBox *combo = picker(view);
    const quint64 revision = NubrellExtensionRegistry::runtimeState().revision();
    // Row 2 is Blog Preview and row 1 Focus Dark. The first change is still under way when the
    // second pick arrives, so only blog-preview may end up stored.
    pickRow(combo, 2);
    pickRow(combo, 1); // in the same turn of the event loop: dropped
    EXPECT_TRUE(view.section()->isWorking());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(combo->currentText(), "Print Clean"); // until the change has finished
    ASSERT_TRUE(waitForChange(view.section()));
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->currentText(), "Blog Preview");
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("SelectedOptionalTheme")), "blog-preview");
    // One step, not two: had the second pick been queued rather than dropped, the revision would
    // have moved again.
    EXPECT_EQ(NubrellExtensionRegistry::runtimeState().revision(), revision + 1);
    EXPECT_EQ(NubrellExtensionRegistry::customizationProviders().front()->identifier(), "kesto.theme.blog-preview");
    EXPECT_FALSE(errorLine(view)->isVisible());
}

TEST_F(ThemeSection, AFailedChangeShowsItsErrorUntilTheNextChange) {
    defaults().setValue(QStringLiteral("SelectedOptionalTheme"), QStringLiteral("focus-dark"));
    // Handed to the view directly rather than shared, so this test needs no installServices().
    auto services = std::make_shared<FailingServices>(manager, defaults());
    OfficialOptionalFeaturesSettingsView view(services);
    TestSupport::showOffscreen(view);
    QComboBox *combo = picker(view);
    pickRow(combo, 0);
    ASSERT_TRUE(waitForChange(view.section()));
    EXPECT_EQ(services->calls, 1);
    // Row 0 was Print Clean; after the failure the picker still shows the stored Focus Dark, not
    // the theme that was asked for.
    EXPECT_EQ(combo->currentText(), "Focus Dark");
    ASSERT_TRUE(errorLine(view)->isVisible());
    EXPECT_EQ(errorLine(view)->text(), "The selected theme is unavailable.");
    EXPECT_EQ(view.section()->errorMessage(), "The selected theme is unavailable.");

    view.hide();
    TestSupport::showOffscreen(view); // coming on screen again leaves the error line
    QCoreApplication::processEvents();
    EXPECT_TRUE(errorLine(view)->isVisible());

    // This change fails as well, but its error arrives only later, so the line is hidden right
    // after the pick.
    pickRow(combo, 2);
    EXPECT_FALSE(errorLine(view)->isVisible()); // cleared as the next change begins

    for (PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        // In the first round this waits for the pick made just before the loop; in the second
        // nothing is pending on this view.
        ASSERT_TRUE(waitForChange(view.section()));
        // Forced before the widgets are created and, being declared first, lifted after they are
        // destroyed.
        TestSupport::ForcedAppearance forced(appearance);
        QWidget host;
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, appearance == PageAppearance::dark ? QColor(0x27, 0x2E, 0x42) : QColor(0xFC, 0xFA, 0xF5));
        palette.setColor(QPalette::WindowText, appearance == PageAppearance::dark ? QColor(0xF3, 0xEF, 0xE7) : QColor(0x20, 0x28, 0x3D));
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&host);
        // A child of host, which deletes it at the end of the round; the services are shared with
        // the outer view.
        auto *shown = new OfficialOptionalFeaturesSettingsView(services, &host);
        layout->addWidget(shown);
        layout->addStretch(1);
        pickRow(picker(*shown), 1);
        ASSERT_TRUE(waitForChange(shown->section()));
        TestSupport::showOffscreen(host, QSize(360, 110));
        const QImage image = TestSupport::grab(host, TestSupport::appearanceName(appearance));
        // Some pixel of the error text is drawn in the red of this appearance.
        const QColor red = SettingsErrorLine::textColor();
        // geometry() counts from the parent widget while the image covers host, so the offset of
        // the view within host is added.
        const QRect line = errorLine(*shown)->geometry().translated(shown->mapTo(&host, QPoint()));
        bool found = false;
        // Edges of letters may be blended with the background, so one exact match is enough.
        // QRect's bottom and right are inclusive: top 10 and height 20 give bottom 29, hence the
        // <= in both loops.
        for (int y = line.top(); y <= line.bottom() && !found; ++y)
            for (int x = line.left(); x <= line.right() && !found; ++x)
                found = TestSupport::pixel(image, {x, y}) == red;
        EXPECT_TRUE(found) << TestSupport::appearanceName(appearance).toStdString();
    }
}

TEST_F(ThemeSection, TheNextRenderAfterAPickCarriesTheThemesStyleSheet) {
    installServices();
    OfficialOptionalFeaturesSettingsView view;
    TestSupport::showOffscreen(view);
    pickRow(picker(view), 1);
    // The provider list is read only after the change has finished; before that it could still
    // hold the previous theme.
    ASSERT_TRUE(waitForChange(view.section()));

    // A live preview's render: the first registered provider's customization for the page.
    const auto &providers = NubrellExtensionRegistry::customizationProviders();
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(providers.size(), 1u);
    const RenderCustomization customization =
        TestSupport::await(providers.front()->customization(RenderContext(std::nullopt, "Preview", RenderPurpose::appPreview)));
    const QString html = MarkdownRenderer::render(QStringLiteral("# Heading\n\nText."), QStringLiteral("Preview"), customization,
                                                  std::nullopt);
    // The loader keeps a pointer to the page, so the page is declared first and destroyed last.
    QWebEnginePage page(Platform::PageProfile::shared());
    Platform::PageLoader loader(&page);
    loader.load(html, std::nullopt);
    // Loading is asynchronous; the scripts below would find no article if they ran too early.
    ASSERT_TRUE(TestSupport::waitForScript(&page, "document.querySelector('article') !== null"));
    EXPECT_TRUE(TestSupport::runScript(&page, "document.querySelector('article').classList.contains('theme-focus-dark')").toBool());
    // The class alone doesn't prove the sheet arrived. The computed background does, and the
    // browser reports an opaque colour in rgb() form however the sheet writes it.
    EXPECT_EQ(TestSupport::runScript(&page, "getComputedStyle(document.querySelector('article')).backgroundColor").toString(),
              "rgb(21, 23, 28)");
}

} // namespace
