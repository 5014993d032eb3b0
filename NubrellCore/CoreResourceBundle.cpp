#include "CoreResourceBundle.h"

#include "CorvaneError.h"
#include "ExecutablePath.h"
#include "FileReader.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace {

const QString kBundleName = QStringLiteral("NubrellCore_NubrellCore.bundle");

QString definingBinaryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&coreResourceBundle), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

Platform::Bundle locate() {
    const QString exeDir = Platform::ExecutablePath::directory();
    // The main bundle's resource folder (installed), the folder of the binary defining
    // BundleFinder, then the main bundle's own folder (the build tree).
    const QStringList candidates{QDir::cleanPath(exeDir + QStringLiteral("/../share/corvane")),
                                 definingBinaryFolder(), exeDir};
    for (const QString &folder : candidates) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        if (auto bundle = Platform::Bundle::open(folder + QLatin1Char('/') + kBundleName))
            return *bundle;
    }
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
        std::lock_guard lock(overrideMutex);
        if (testingOverride)
            return *testingOverride;
    }
    std::call_once(locateOnce, [] { located = locate(); });
    return *located;
}

void setCoreResourceBundleForTesting(const QString &bundlePath) {
    std::lock_guard lock(overrideMutex);
    testingOverride = Platform::Bundle(bundlePath);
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
