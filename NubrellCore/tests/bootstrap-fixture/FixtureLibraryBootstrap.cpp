// A shared library whose only content is a self-registering bootstrap class, as the feature
// library's is. The tests never call into it by symbol; the loader has to find it by name.
#include "FixtureLibraryBootstrap.h"

#include "NubrellClassRegistry.h"
#include "NubrellExtensionRegistry.h"

namespace {

class FixtureLibraryExporter : public DocumentExporting {
public:
    ExportFormat format() const override { return fixtureLibraryExportFormat(); }
    QCoro::Task<void> exportDocument(ExportRequest) override { co_return; }
};

class FixtureLibraryBootstrap : public NubrellExtensionBootstrapping {
public:
    static void install() {
        NubrellExtensionRegistry::install({}, {std::make_shared<FixtureLibraryExporter>()});
    }
};

} // namespace

NUBRELL_REGISTER_CLASS(FixtureLibraryBootstrap, kFixtureLibraryBootstrapName)
