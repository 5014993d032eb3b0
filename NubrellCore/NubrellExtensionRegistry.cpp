/*
 * Holds the installed services in one function-local object and the revision in another. Apart
 * from resetForTesting(), the functions that change services assert the main thread, write the
 * storage first and call advance() last, so a slot connected directly to revisionChanged already
 * reads the new services.
 */
#include "NubrellExtensionRegistry.h"

#include <QCoreApplication>
#include <QThread>

namespace {

struct Storage {
    NubrellExtensionRegistry::Providers providers;
    NubrellExtensionRegistry::Exporters exporters;
    std::shared_ptr<PDFPreviewRendering> pdfPreviewRenderer;
};

Storage &storage() {
    static Storage instance;
    return instance;
}

void assertMainThread() {
    // Passes while no application object exists, as there is then no main thread to compare with.
    // Builds with QT_NO_DEBUG drop the check.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

NubrellExtensionRuntimeState &NubrellExtensionRegistry::runtimeState() {
    static NubrellExtensionRuntimeState state;
    return state;
}

const NubrellExtensionRegistry::Providers &NubrellExtensionRegistry::customizationProviders() {
    // A reference into the storage: a later install or reset changes the very list a caller may be
    // iterating.
    return storage().providers;
}

const NubrellExtensionRegistry::Exporters &NubrellExtensionRegistry::exporters() {
    return storage().exporters;
}

std::shared_ptr<PDFPreviewRendering> NubrellExtensionRegistry::pdfPreviewRenderer() {
    return storage().pdfPreviewRenderer;
}

void NubrellExtensionRegistry::install(Providers customizationProviders, Exporters exporters) {
    assertMainThread();
    storage().providers = std::move(customizationProviders);
    storage().exporters = std::move(exporters);
    runtimeState().advance();
}

void NubrellExtensionRegistry::installPDFPreviewRenderer(std::shared_ptr<PDFPreviewRendering> renderer) {
    assertMainThread();
    storage().pdfPreviewRenderer = std::move(renderer);
    runtimeState().advance();
}

void NubrellExtensionRegistry::resetServices() {
    assertMainThread();
    storage().providers.clear();
    storage().exporters.clear();
    runtimeState().advance();
}

void NubrellExtensionRegistry::resetForTesting() {
    assertMainThread();
    storage() = Storage();
    // Written directly, because advance() would emit and count up from the old value.
    runtimeState().m_revision = 0;
}

void NubrellExtensionRegistry::reset() {
    assertMainThread();
    storage().providers.clear();
    storage().exporters.clear();
    storage().pdfPreviewRenderer.reset();
    runtimeState().advance();
}
