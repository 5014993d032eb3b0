#pragma once

#include "DocumentExporting.h"
#include "NubrellExtensionRuntimeState.h"
#include "PDFPreviewRendering.h"
#include "RenderCustomizationProviding.h"

#include <memory>
#include <vector>

// The core's static store of the optional features: customization providers and exporters (in
// installation order) and the one PDF preview renderer. Filled at start-up by the bootstrap class
// the loader finds; read whenever a document renders or exports. Every operation advances the
// runtime state's revision by exactly one, also when it changes nothing.
//
// Main thread only; there are no locks. A render or export that is running keeps its own
// reference, so replacing a service never pulls it from under it.
class NubrellExtensionRegistry {
public:
    NubrellExtensionRegistry() = delete;

    using Providers = std::vector<std::shared_ptr<RenderCustomizationProviding>>;
    using Exporters = std::vector<std::shared_ptr<DocumentExporting>>;

    static NubrellExtensionRuntimeState &runtimeState();

    static const Providers &customizationProviders();
    static const Exporters &exporters();
    static std::shared_ptr<PDFPreviewRendering> pdfPreviewRenderer();

    // Replaces the providers, then the exporters; the PDF preview renderer stays.
    static void install(Providers customizationProviders, Exporters exporters);
    // Replaces the PDF preview renderer.
    static void installPDFPreviewRenderer(std::shared_ptr<PDFPreviewRendering> renderer);
    // Empties both lists; the PDF preview renderer stays.
    static void resetServices();
    // Empties both lists and removes the PDF preview renderer.
    static void reset();

    // Test seam: the state of a process that has installed nothing (empty, revision zero),
    // restored without telling observers.
    static void resetForTesting();
};
