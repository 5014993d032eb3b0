/*
 * Finds the rendering core's resource bundle on first use, keeps it for the process, and reads
 * text resources from it. A bundle set for testing takes precedence until it is reset, and leaves
 * the located one untouched.
 */
#include "CoreResourceBundle.h"

#include "foundation/CorvaneError.h"
#include "foundation/FileReader.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

const QString kBundleName = QStringLiteral("NubrellCore_NubrellCore.bundle");

Platform::Bundle locate() {
    if (auto bundle = Platform::Bundle::locate(kBundleName,
                                               Platform::Bundle::searchRoots(reinterpret_cast<const void *>(&coreResourceBundle))))
        return *bundle;
    std::fputs("Fatal error: unable to find bundle named NubrellCore_NubrellCore\n", stderr);
    std::abort();
}

std::once_flag locateOnce;
std::optional<Platform::Bundle> located;
std::optional<Platform::Bundle> testingOverride;
std::mutex overrideMutex;

} // namespace

const Platform::Bundle &coreResourceBundle() {
    {
        // The override is checked before any search, so with one set the real bundle need not
        // exist and locate() cannot stop the process.
        std::lock_guard lock(overrideMutex);
        if (testingOverride)
            return *testingOverride;
    }
    // Threads arriving together wait here for a single search, and afterwards located is only
    // read.
    std::call_once(locateOnce, [] { located = locate(); });
    return *located;
}

void setCoreResourceBundleForTesting(const QString &bundlePath) {
    std::lock_guard lock(overrideMutex);
    testingOverride = Platform::Bundle(bundlePath);
}

void resetCoreResourceBundleForTesting() {
    std::lock_guard lock(overrideMutex);
    testingOverride.reset();
}

std::optional<QString> readCoreResourceText(const QString &name, const QString &ext) {
    const auto path = coreResourceBundle().pathForResource(name, ext);
    if (!path)
        return std::nullopt;
    try {
        return Platform::FileReader::readUtf8(*path);
    } catch (const CorvaneError &) {
        return std::nullopt;
    }
}
