#include "KestoResourceBundle.h"

#include "ExecutablePath.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>

namespace {

const QString kBundleName = QStringLiteral("NubrellKestoKit_NubrellKestoKit.bundle");

QString kitLibraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&kestoResourceBundle), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

std::mutex bundleMutex;
std::optional<std::optional<Platform::Bundle>> testingOverride;

} // namespace

QStringList kestoResourceBundleRoots() {
    const QString exeDir = Platform::ExecutablePath::directory();
    return {QDir::cleanPath(exeDir + QStringLiteral("/../share/corvane")), kitLibraryFolder(), exeDir};
}

std::optional<Platform::Bundle> locateKestoResourceBundle(const QStringList &roots) {
    for (const QString &root : roots) {
        if (root.isEmpty())
            continue;
        if (auto bundle = Platform::Bundle::open(root + QLatin1Char('/') + kBundleName))
            return bundle;
    }
    return std::nullopt;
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
