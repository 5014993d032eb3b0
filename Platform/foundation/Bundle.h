#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace Platform {

// A resource bundle: a folder whose files are looked up by base name and extension, with an
// information dictionary read from the XML property list "Info.plist" in that folder.
// The main bundle is the running program's: its resources (Info.plist included) lie in
// ../share/corvane/ when installed, else beside the executable (the build tree). Any folder can
// be made a bundle, which is how tests build fixture bundles.
class Bundle {
public:
    explicit Bundle(QString resourcePath) : m_resourcePath(std::move(resourcePath)) {}

    static Bundle main();
    // Opens a bundle folder; absent when the path is not an existing folder.
    static std::optional<Bundle> open(const QString &path);

    // Where a module's bundle is sought, in order: the installed resources (<exe>/../share/corvane),
    // the folder of the binary that defines `anchor` (a function of that module), the executable's
    // folder (the build tree).
    static QStringList searchRoots(const void *anchor);
    // The bundle folder `name` in the first root that holds it.
    static std::optional<Bundle> locate(const QString &name, const QStringList &roots);

    const QString &resourcePath() const { return m_resourcePath; }
    // The file "<name>.<ext>" (or "<name>" when ext is empty) of the bundle, when it exists.
    std::optional<QUrl> urlForResource(const QString &name, const QString &ext) const;
    std::optional<QString> pathForResource(const QString &name, const QString &ext) const;

    // The information dictionary; empty when Info.plist is missing, unreadable, malformed or its
    // root is not a dictionary. Read afresh on each call.
    QVariantMap infoDictionary() const;
    // One value of the information dictionary; an invalid QVariant when absent.
    QVariant infoValue(const QString &key) const;

private:
    QString m_resourcePath;
};

} // namespace Platform
