/*
 * Builds the lists of extensions the kit offers; a further exporter goes into the list here, at
 * the place it should take in the export menu.
 */
#include "bootstrap/NubrellKestoRegistry.h"

#include "export/DOCXExporter.h"
#include "export/HTMLExporter.h"
#include "pdf/PDFExporter.h"
#include "themes/ThemeCustomizationProvider.h"

NubrellExtensionRegistry::Providers NubrellKestoRegistry::customizationProviders(KestoThemeIdentifier selectedTheme) {
    return {std::make_shared<ThemeCustomizationProvider>(selectedTheme)};
}

NubrellExtensionRegistry::Exporters NubrellKestoRegistry::exporters() {
    return {std::make_shared<HTMLExporter>(), std::make_shared<PDFExporter>(), std::make_shared<DOCXExporter>()};
}
