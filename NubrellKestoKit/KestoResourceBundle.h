#pragma once

#include "foundation/Bundle.h"

#include <QString>
#include <QStringList>

#include <optional>

// The feature library's resource bundle "NubrellKestoKit_NubrellKestoKit.bundle", located once
// per process on first use; absent on a broken installation (callers report their own error).
const std::optional<Platform::Bundle> &kestoResourceBundle();

// The folders searched, in order: the main bundle's resources (<exe dir>/../share/corvane), the
// folder of the kit's own library, the executable's folder (the build tree).
QStringList kestoResourceBundleRoots();

// The first root holding the bundle.
std::optional<Platform::Bundle> locateKestoResourceBundle(const QStringList &roots);

// Test seam: from now on the kit's bundle is this folder, or none when absent.
void setKestoResourceBundleForTesting(const std::optional<QString> &bundlePath);
// Test seam: back to the bundle the process located.
void resetKestoResourceBundleForTesting();
