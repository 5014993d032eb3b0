/*
 * Tests what loading the configured module leaves in the extension registry: exporters, the theme
 * provider and the PDF preview renderer. The registry and the user defaults are shared by the
 * whole process, so the fixture resets both before each test. Each test then loads the module from
 * the main bundle and reads the registry back.
 */
#include "NubrellExtensionLoader.h"
#include "NubrellExtensionRegistry.h"
#include "TestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"

#include <QFileInfo>

namespace {

class ApplicationStart : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings live in the test's scratch directory, so a theme stored by one test does not
        // reach the next.
        Platform::UserDefaults::standard().resetForTesting(scratch.filePath("defaults.json"));
        NubrellExtensionRegistry::reset();
    }
    void TearDown() override { NubrellExtensionRegistry::reset(); }

    TestSupport::ScratchDir scratch;
};

// Keeps the registry's order, so the comparisons below check the order of the exporters as well as
// their presence.
QStringList exporterIdentifiers() {
    QStringList ids;
    for (const auto &exporter : NubrellExtensionRegistry::exporters())
        ids.append(exporter->format().identifier());
    return ids;
}

TEST_F(ApplicationStart, TheLoaderFillsTheRegistryFromTheApplicationsPropertyList) {
    const Platform::Bundle bundle = Platform::Bundle::main();
    ASSERT_EQ(bundle.infoValue(NubrellExtensionLoader::bootstrapInfoKey).toString(), "NubrellOfficialFeatureBootstrap");

    // Only the difference from this value is checked, so the starting revision does not matter.
    const quint64 before = NubrellExtensionRegistry::runtimeState().revision();
    NubrellExtensionLoader::loadConfiguredModule(bundle);
    EXPECT_EQ(NubrellExtensionRegistry::runtimeState().revision(), before + 2); // render services, PDF renderer
    EXPECT_EQ(exporterIdentifiers(), (QStringList{"kesto.export.html", "kesto.export.pdf", "kesto.export.docx"}));
    // Asserted rather than expected, because front() on an empty list would be undefined.
    ASSERT_EQ(NubrellExtensionRegistry::customizationProviders().size(), 1u);
    EXPECT_EQ(NubrellExtensionRegistry::customizationProviders().front()->identifier(), "kesto.theme.print-clean");
    const auto renderer = NubrellExtensionRegistry::pdfPreviewRenderer();
    ASSERT_NE(renderer, nullptr);
    // The renderer is an exporter of its own, not the list's.
    EXPECT_NE(static_cast<const void *>(renderer.get()),
              static_cast<const void *>(NubrellExtensionRegistry::exporters()[1].get()));

    // A second start installs again, replacing every service.
    NubrellExtensionLoader::loadConfiguredModule(bundle);
    // Two steps for each load: from 3, say, the first load gives 5 and the second 7.
    EXPECT_EQ(NubrellExtensionRegistry::runtimeState().revision(), before + 4);
    EXPECT_EQ(exporterIdentifiers(), (QStringList{"kesto.export.html", "kesto.export.pdf", "kesto.export.docx"}));
    // The first renderer is still held here, so its address cannot be reused and a different
    // pointer means a new object.
    EXPECT_NE(NubrellExtensionRegistry::pdfPreviewRenderer(), renderer);
}

TEST_F(ApplicationStart, TheStoredThemeIsTheOneInstalled) {
    // Stored before the load, which picks the theme; the test above stores none and gets the
    // print-clean one.
    Platform::UserDefaults::standard().setValue(QStringLiteral("SelectedOptionalTheme"), QStringLiteral("focus-dark"));
    NubrellExtensionLoader::loadConfiguredModule(Platform::Bundle::main());
    ASSERT_EQ(NubrellExtensionRegistry::customizationProviders().size(), 1u);
    EXPECT_EQ(NubrellExtensionRegistry::customizationProviders().front()->identifier(), "kesto.theme.focus-dark");
}

} // namespace
