#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace Platform {

// A resource bundle: a folder whose files are looked up by base name and extension.
// The main bundle is the running program's: its resources lie in ../share/corvane/ when
// installed, else beside the executable (the build tree).
class Bundle {
public:
    explicit Bundle(QString resourcePath) : m_resourcePath(std::move(resourcePath)) {}

    static Bundle main();
    // Opens a bundle folder; absent when the path is not an existing folder.
    static std::optional<Bundle> open(const QString &path);

    const QString &resourcePath() const { return m_resourcePath; }
    // The file "<name>.<ext>" (or "<name>" when ext is empty) of the bundle, when it exists.
    std::optional<QUrl> urlForResource(const QString &name, const QString &ext) const;
    std::optional<QString> pathForResource(const QString &name, const QString &ext) const;

private:
    QString m_resourcePath;
};

} // namespace Platform
