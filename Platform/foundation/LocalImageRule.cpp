/*
 * Decides by name, file kind and size whether a local file may be used as an image, and loads the
 * bytes of one that was admitted. admit() and refusal() run the same examination and each hand out
 * one half of its outcome. read() relies on the path and size recorded at admission and checks the
 * size again. Nothing here charges the page's Budget, so callers have to do that themselves.
 */
#include "foundation/LocalImageRule.h"

#include "foundation/CorvaneError.h"
#include "foundation/FileReader.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace Platform {

namespace {

// Several globs may claim one extension (".otf"): the first type with a wanted prefix counts.
template <typename Wanted>
std::optional<QString> typeByName(const QString &path, Wanted wanted) {
    // The lookup goes by the name alone; the file's contents are not examined.
    static const QMimeDatabase database;
    for (const QMimeType &type : database.mimeTypesForFileName(QFileInfo(path).fileName())) {
        if (wanted(type.name()))
            return type.name();
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> LocalImageRule::imageType(const QString &path) {
    return typeByName(path, [](const QString &name) { return name.startsWith(QLatin1String("image/")); });
}

std::optional<QString> LocalImageRule::pageResourceType(const QString &path) {
    return typeByName(path, [](const QString &name) {
        return name.startsWith(QLatin1String("image/")) || name.startsWith(QLatin1String("audio/")) ||
               name.startsWith(QLatin1String("video/")) || name.startsWith(QLatin1String("font/"));
    });
}

namespace {

// Exactly one of the two members is set.
struct Examined {
    std::optional<LocalImageRule::Image> image;
    std::optional<LocalImageRule::Refusal> refusal;
};

Examined examine(const QString &path) {
    using Refusal = LocalImageRule::Refusal;
    // A decoded NUL would cut the path short in the C API and name another file.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return {std::nullopt, Refusal::missing};
    // Resolving links first means the target's name decides the type: a link "x.png" to
    // "notes.txt" is refused as notAnImageType. The result is empty when nothing exists there.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return {std::nullopt, Refusal::missing};
    const QFileInfo info(target);
    const auto type = LocalImageRule::imageType(target);
    if (!info.isFile())
        return {std::nullopt, Refusal::notAFile};
    if (!type)
        return {std::nullopt, Refusal::notAnImageType};
    if (info.size() <= 0)
        return {std::nullopt, Refusal::empty};
    if (info.size() > LocalImageRule::maxImageBytes)
        return {std::nullopt, Refusal::tooLarge};
    return {LocalImageRule::Image{target, *type, info.size()}, std::nullopt};
}

} // namespace

std::optional<LocalImageRule::Image> LocalImageRule::admit(const QString &path) { return examine(path).image; }

std::optional<LocalImageRule::Refusal> LocalImageRule::refusal(const QString &path) { return examine(path).refusal; }

std::optional<QByteArray> LocalImageRule::read(const Image &image) {
    try {
        // Regular files only, opened non-blocking: a FIFO swapped in after the check cannot hang.
        QByteArray bytes = FileReader::readBytes(image.path, maxImageBytes);
        // A caller may already have counted image.size, so even a change that stays under the cap
        // is refused.
        if (bytes.size() != image.size)
            return std::nullopt;
        return bytes;
    } catch (const CorvaneError &) {
        return std::nullopt;
    }
}

bool LocalImageRule::Budget::take(qint64 size) {
    // With 20 MiB used, 5 MiB is refused, yet a later 4 MiB still fits and fills the page exactly.
    if (!fits(size))
        return false;
    m_used += size;
    return true;
}

} // namespace Platform
