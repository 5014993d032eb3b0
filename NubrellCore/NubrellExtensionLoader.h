#pragma once

#include "foundation/Bundle.h"

#include <QString>

// Starts the optional features: finds the bootstrap class a bundle names and sends it install().
// Called once, on the main thread, with the main bundle, after the default settings are
// registered.
class NubrellExtensionLoader {
public:
    NubrellExtensionLoader() = delete;

    // The Info.plist key whose text value names the bootstrap class.
    static inline const QString bootstrapInfoKey = QStringLiteral("NubrellExtensionBootstrapClass");
    // Base name of the fallback property-list resource (extension "plist"), whose dictionary names
    // the class under "BootstrapClass".
    static inline const QString bootstrapResourceName = QStringLiteral("NubrellExtensionBootstrap");

    // Never reports anything: a missing or non-text name, an unreadable or malformed resource,
    // an empty name, an unknown class or a class that does not conform ends it silently, and the
    // program runs without optional features.
    static void loadConfiguredModule(const Platform::Bundle &bundle);
};
