/*
 * Builds fresh provider and exporter lists for the extension registry; the theme is fixed when its
 * provider is made, so changing it takes a new list.
 */
#include "NubrellKestoRegistry.h"

#include "DOCXExporter.h"
#include "HTMLExporter.h"
#include "PDFExporter.h"
#include "ThemeCustomizationProvider.h"

NubrellExtensionRegistry::Providers NubrellKestoRegistry::customizationProviders(KestoThemeIdentifier selectedTheme) {
    return {std::make_shared<ThemeCustomizationProvider>(selectedTheme)};
}

NubrellExtensionRegistry::Exporters NubrellKestoRegistry::exporters() {
    return {std::make_shared<HTMLExporter>(), std::make_shared<PDFExporter>(), std::make_shared<DOCXExporter>()};
}
