/*
 * Pins down how a stored theme choice becomes installed rendering services, and what bootstrapping
 * leaves behind in shared state. The tests drive a service holder that reads its theme from the
 * user defaults and registers a matching customization provider in the extension registry. The
 * registry's revision counter shows how many installs happened, and the provider's identifier
 * shows which theme won. Because defaults, registry and shared holder are reached through static
 * calls, the fixture clears them around each test. The last two tests go through the bootstrap
 * entry point instead and look at the workspace provider it creates.
 */
#include "NubrellClassRegistry.h"
#include "NubrellExtensionRegistry.h"
#include "TestSupport.h"
#include "bootstrap/OfficialFeatureBootstrap.h"
#include "bootstrap/OptionalCustomizationError.h"
#include "bootstrap/OptionalFeatureServices.h"
#include "foundation/Bookmark.h"
#include "foundation/UserDefaults.h"
#include "pdf/PDFExporter.h"
#include "workspace/WorkspaceManager.h"

#include <QCoreApplication>

namespace {

// Gives each test a private defaults file and an empty registry. State left behind by one test
// would otherwise shift the provider count and the holder seen by the next.
class OptionalFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        // The standard defaults object is pointed at a file in the scratch directory, so stored
        // themes and bookmarks stay within the test.
        defaults().resetForTesting(scratch.filePath("defaults.json"));
        NubrellExtensionRegistry::reset();
        OptionalFeatureServices::setShared(nullptr);
    }
    // The holder and registry are cleared before the event loop turns, so work still queued by an
    // install runs while neither is in place.
    void TearDown() override {
        OptionalFeatureServices::setShared(nullptr);
        NubrellExtensionRegistry::reset();
        QCoreApplication::processEvents(); // a queued restore runs against nothing
    }
    static Platform::UserDefaults &defaults() { return Platform::UserDefaults::standard(); }
    // Tests compare this value before and after a call and look only at the difference, so the
    // starting count does not matter.
    static quint64 revision() { return NubrellExtensionRegistry::runtimeState().revision(); }
    // Returns the identifier only when exactly one provider is registered. With none or several it
    // returns text such as "2 providers", so a failed comparison shows the count instead of
    // reading a missing front element.
    static QString providerID() {
        const auto &providers = NubrellExtensionRegistry::customizationProviders();
        return providers.size() == 1 ? providers.front()->identifier() : QStringLiteral("%1 providers").arg(providers.size());
    }
    // Builds a holder without making it the shared one, so the theme tests run apart from
    // bootstrapping. The manager and the holder are given the same defaults object.
    std::shared_ptr<OptionalFeatureServices> makeServices() {
        auto manager = std::make_shared<WorkspaceManager>(defaults(), QStringLiteral("KnowledgeWorkspaceBookmark"),
                                                          Platform::Bookmark::standard());
        return std::make_shared<OptionalFeatureServices>(manager, defaults());
    }

    TestSupport::ScratchDir scratch;
};

TEST_F(OptionalFeatures, EachStoredValueGivesItsTheme) {
    const auto services = makeServices();
    // Each row is a label, the stored value and the theme expected from it. Matching is exact:
    // another letter case, an underscore, an unknown name or a value of another type all give
    // "print-clean".
    const std::vector<std::tuple<const char *, QVariant, QString>> cases{
        {"missing", QVariant(), "print-clean"},
        {"print clean", QStringLiteral("print-clean"), "print-clean"},
        {"focus dark", QStringLiteral("focus-dark"), "focus-dark"},
        {"blog preview", QStringLiteral("blog-preview"), "blog-preview"},
        {"other letter case", QStringLiteral("Focus-Dark"), "print-clean"},
        {"underscore", QStringLiteral("blog_preview"), "print-clean"},
        {"empty", QStringLiteral(""), "print-clean"},
        {"another string", QStringLiteral("solarized"), "print-clean"},
        {"a number", QVariant(qint64(2)), "print-clean"},
        {"a bool", QVariant(true), "print-clean"},
    };
    for (const auto &[name, stored, expected] : cases) {
        SCOPED_TRACE(name);
        // The "missing" row stores an invalid QVariant, which must then read back as an invalid
        // one further down.
        defaults().setValue(services->selectedThemeKey(), stored);
        EXPECT_EQ(KestoTheme::rawValue(services->selectedTheme()), expected);
        EXPECT_EQ(services->selectedCustomizationID(), expected);
        // The list of choices and its order must not depend on what is stored, so it is compared
        // again for each row.
        EXPECT_EQ(services->customizationChoices(),
                  (QList<OptionalCustomizationChoice>{{"print-clean", "Print Clean"},
                                                      {"focus-dark", "Focus Dark"},
                                                      {"blog-preview", "Blog Preview"}}));
        // One install must raise the revision by exactly one, even when the theme is the same as
        // in the previous row.
        const quint64 before = revision();
        services->installRenderServices();
        EXPECT_EQ(revision(), before + 1);
        EXPECT_EQ(providerID(), "kesto.theme." + expected);
        EXPECT_EQ(defaults().objectForKey(services->selectedThemeKey()), stored); // never rewritten
    }
    EXPECT_EQ(services->selectedThemeKey(), "SelectedOptionalTheme");
}

TEST_F(OptionalFeatures, SelectingStoresAndInstallsOnlyKnownIDs) {
    const auto services = makeServices();
    // A renderer is put in place first, so the later pointer comparison has something to lose if
    // selecting a theme replaced it.
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::make_shared<PDFExporter>());
    const auto renderer = NubrellExtensionRegistry::pdfPreviewRenderer();
    struct Case {
        QString id;
        bool known;
        QString storedAfter; // from "focus-dark" before each case
    };
    const std::vector<Case> cases{
        {"blog-preview", true, "blog-preview"},
        {"focus-dark", true, "focus-dark"}, // the theme already chosen: stored and installed again
        {"print-clean", true, "print-clean"},
        {"Focus-Dark", false, "focus-dark"},
        {"", false, "focus-dark"},
        {"print_clean", false, "focus-dark"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // Starting from "focus-dark" makes a rejected ID visible: both the stored value and the
        // provider must still be "focus-dark" afterwards. An accepted "blog-preview" changes both.
        defaults().setValue(services->selectedThemeKey(), QStringLiteral("focus-dark"));
        services->installRenderServices();
        const quint64 before = revision();
        if (c.known) {
            TestSupport::await(services->selectCustomization(c.id));
            EXPECT_EQ(revision(), before + 1);
            EXPECT_EQ(providerID(), "kesto.theme." + c.id);
        } else {
            // A rejected ID reaches the caller as an exception out of await. An exception of
            // another type is not caught here and fails the test.
            try {
                TestSupport::await(services->selectCustomization(c.id));
                ADD_FAILURE() << "accepted";
            } catch (const OptionalCustomizationError &e) {
                EXPECT_EQ(e.errorDescription(), "The selected theme is unavailable.");
            }
            // An unchanged revision shows that the rejected ID caused no install at all, not
            // merely one that put the old theme back.
            EXPECT_EQ(revision(), before);
            EXPECT_EQ(providerID(), "kesto.theme.focus-dark");
        }
        EXPECT_EQ(defaults().stringForKey(services->selectedThemeKey()), c.storedAfter);
        EXPECT_EQ(NubrellExtensionRegistry::exporters().size(), 3u);
        EXPECT_EQ(NubrellExtensionRegistry::pdfPreviewRenderer(), renderer); // left in place
    }
}

TEST_F(OptionalFeatures, InstallMakesTheHolderAndASecondInstallReplacesIt) {
    const auto entry = NubrellClassRegistry::lookup(QStringLiteral("NubrellOfficialFeatureBootstrap"));
    // The checks run left to right, so the entry is tested before its members are read, and
    // install is known to be callable before the call below.
    ASSERT_TRUE(entry && entry->conformsToBootstrapping && entry->install);
    const quint64 before = revision();
    entry->install();
    const auto first = OptionalFeatureServices::shared();
    ASSERT_NE(first, nullptr);
    // A bootstrap install raises the revision by two, while installing the render services alone
    // raises it by one in the tests above.
    EXPECT_EQ(revision(), before + 2);
    EXPECT_NE(dynamic_cast<WorkspaceManager *>(first->workspaceProvider().get()), nullptr);
    // Addresses are compared, so the holder must use the standard defaults object itself and not
    // an equal copy.
    EXPECT_EQ(&first->defaults(), &Platform::UserDefaults::standard());
    EXPECT_EQ(first->workspaceProvider()->snapshot(), WorkspaceSnapshot());

    // A window keeps the workspace it was built around; the holder is replaced.
    const std::shared_ptr<KnowledgeWorkspaceProviding> kept = first->workspaceProvider();
    const std::weak_ptr<OptionalFeatureServices> firstHolder = first;
    const auto renderer = NubrellExtensionRegistry::pdfPreviewRenderer();
    OfficialFeatureBootstrap::install();
    const auto second = OptionalFeatureServices::shared();
    // The first holder is still owned by this test, so the new one cannot sit at the same address
    // and the comparison is meaningful.
    EXPECT_NE(second, first);
    EXPECT_NE(second->workspaceProvider(), kept);
    // Two installs at two steps each give four. The repeated install registers everything again.
    EXPECT_EQ(revision(), before + 4);
    EXPECT_NE(NubrellExtensionRegistry::pdfPreviewRenderer(), renderer);
    EXPECT_EQ(providerID(), "kesto.theme.print-clean");
    EXPECT_EQ(kept->snapshot(), WorkspaceSnapshot());
}

TEST_F(OptionalFeatures, InstallRestoresTheStoredFolderOnceTheEventLoopTurns) {
    TestSupport::ScratchDir folder;
    folder.write("a.md", "# A\n");
    const auto bookmark = Platform::Bookmark::standard()->create(QUrl::fromLocalFile(folder.path()));
    ASSERT_TRUE(bookmark);
    // The bookmark has to be stored before the install, under the same key that the fixture hands
    // to its own workspace manager.
    defaults().setValue(QStringLiteral("KnowledgeWorkspaceBookmark"), *bookmark);
    OfficialFeatureBootstrap::install();
    const auto workspace = OptionalFeatureServices::shared()->workspaceProvider();
    EXPECT_EQ(workspace->snapshot(), WorkspaceSnapshot()); // not yet: install does not wait
    // Waiting is asserted, so the checks below run only once the root folder has appeared in the
    // snapshot.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return workspace->snapshot().rootURL().has_value(); }));
    EXPECT_EQ(workspace->snapshot().rootURL(), QUrl::fromLocalFile(folder.path()));
    EXPECT_EQ(workspace->snapshot().documents().size(), 1);
}

} // namespace
