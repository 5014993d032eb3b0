/*
 * Locates resource folders and looks up files in them with plain file system checks. Candidate
 * folders are derived from the executable and from the binary holding an anchor address; the first
 * that fits becomes a bundle, which stores only its path. Lookups join names onto that path and
 * check the disk on each call.
 */
#include "foundation/Bundle.h"

#include "foundation/ExecutablePath.h"
#include "foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace Platform {

Bundle Bundle::main() {
    const QString exeDir = ExecutablePath::directory();
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../share/corvane"));
    if (QFileInfo(installed).isDir())
        return Bundle(installed);
    return Bundle(exeDir);
}

std::optional<Bundle> Bundle::open(const QString &path) {
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return Bundle(QFileInfo(path).absoluteFilePath());
}

QStringList Bundle::searchRoots(const void *anchor) {
    const QString exeDir = ExecutablePath::directory();
    QString anchorFolder;
    Dl_info info{};
    // dladdr() returns zero on failure. The folder then stays empty, and locate() passes over it.
    if (anchor && ::dladdr(anchor, &info) != 0 && info.dli_fname)
        anchorFolder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return {QDir::cleanPath(exeDir + QStringLiteral("/../share/corvane")), anchorFolder, exeDir};
}

std::optional<Bundle> Bundle::locate(const QString &name, const QStringList &roots) {
    for (const QString &root : roots) {
        // An empty root would otherwise turn into "/name", a folder at the file system's root.
        if (root.isEmpty() || !QFileInfo(root).isDir())
            continue;
        if (auto bundle = open(root + QLatin1Char('/') + name))
            return bundle;
    }
    return std::nullopt;
}

std::optional<QString> Bundle::pathForResource(const QString &name, const QString &ext) const {
    // Names are looked up directly in the folder: "images/logo" finds nothing, even if that file
    // exists.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('/')))
        return std::nullopt;
    const QString file = ext.isEmpty() ? name : name + QLatin1Char('.') + ext;
    const QString path = m_resourcePath + QLatin1Char('/') + file;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

std::optional<QUrl> Bundle::urlForResource(const QString &name, const QString &ext) const {
    const auto path = pathForResource(name, ext);
    if (!path)
        return std::nullopt;
    return QUrl::fromLocalFile(*path);
}

QVariantMap Bundle::infoDictionary() const {
    return PropertyList::readDictionaryFile(m_resourcePath + QStringLiteral("/Info.plist")).value_or(QVariantMap());
}

// Parses the whole property list for one key; to read several, call infoDictionary() once and keep
// the result.
QVariant Bundle::infoValue(const QString &key) const {
    return infoDictionary().value(key);
}

} // namespace Platform
