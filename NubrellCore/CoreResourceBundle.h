#pragma once

#include "foundation/Bundle.h"

#include <QString>

// An empty class whose defining binary is one of the places the core's bundle is sought.
class BundleFinder {};

// The rendering core's resource bundle "NubrellCore_NubrellCore.bundle", located once per process.
// Stops the process with "unable to find bundle named NubrellCore_NubrellCore" when no candidate
// folder holds it.
const Platform::Bundle &coreResourceBundle();

// Test seam: use this folder as the core's bundle from now on (before or after first use).
void setCoreResourceBundleForTesting(const QString &bundlePath);
// Test seam: back to the bundle the process located.
void resetCoreResourceBundleForTesting();

// Reads a resource of the core's bundle as strict UTF-8; absent when missing, unreadable or not UTF-8.
std::optional<QString> readCoreResourceText(const QString &name, const QString &ext);
