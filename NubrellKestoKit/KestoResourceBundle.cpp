/*
 * Finds the library's resource bundle on disk and hands out a reference to it, unless a test
 * override is set. Each call looks at the override first, under the mutex; the located bundle is a
 * function static that a reset leaves untouched.
 */
#include "KestoResourceBundle.h"



#include <mutex>

namespace {

const QString kBundleName = QStringLiteral("NubrellKestoKit_NubrellKestoKit.bundle");

std::mutex bundleMutex;
// The outer optional tells whether an override is set, the inner one whether it names a bundle, so
// a test can also stage a missing one.
std::optional<std::optional<Platform::Bundle>> testingOverride;

} // namespace

QStringList kestoResourceBundleRoots() {
    return Platform::Bundle::searchRoots(reinterpret_cast<const void *>(&kestoResourceBundle));
}

std::optional<Platform::Bundle> locateKestoResourceBundle(const QStringList &roots) {
    return Platform::Bundle::locate(kBundleName, roots);
}

const std::optional<Platform::Bundle> &kestoResourceBundle() {
    {
        std::lock_guard lock(bundleMutex);
        if (testingOverride)
            return *testingOverride;
    }
    static const std::optional<Platform::Bundle> located = locateKestoResourceBundle(kestoResourceBundleRoots());
    return located;
}

void setKestoResourceBundleForTesting(const std::optional<QString> &bundlePath) {
    std::lock_guard lock(bundleMutex);
    testingOverride.emplace(bundlePath ? std::optional<Platform::Bundle>(Platform::Bundle(*bundlePath)) : std::nullopt);
}

void resetKestoResourceBundleForTesting() {
    std::lock_guard lock(bundleMutex);
    testingOverride.reset();
}
