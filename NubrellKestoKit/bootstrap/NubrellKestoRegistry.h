#pragma once

#include "NubrellExtensionRegistry.h"
#include "themes/KestoThemeIdentifier.h"

// Which providers and exporters the kit offers, in the order the registry lists them. Holds no
// state: every call makes new ones.
class NubrellKestoRegistry {
public:
    NubrellKestoRegistry() = delete;

    // Exactly one: the chosen theme's provider.
    static NubrellExtensionRegistry::Providers customizationProviders(KestoThemeIdentifier selectedTheme);
    // HTML, PDF, DOCX: the order of the export menu.
    static NubrellExtensionRegistry::Exporters exporters();
};
