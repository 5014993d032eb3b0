#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// The one rule for local image files that a page may show and an export may embed, wherever
// they lie: a regular file (links resolved) whose name has an image type, at most 8 MiB, and at
// most 24 MiB of such files for one page. Restricted by type and size, not by folder, so images
// beside the document's folder ("../img/x.png") work while no other private file can be read.
class LocalImageRule {
public:
    static constexpr qint64 maxImageBytes = 8 * 1024 * 1024;
    static constexpr qint64 maxPageBytes = 24 * 1024 * 1024;

    // The media type a file name's extension has, the first of its types that is an image (or,
    // for the resources a page may load from its own folder, an image, audio, video or font).
    static std::optional<QString> imageType(const QString &path);
    static std::optional<QString> pageResourceType(const QString &path);

    struct Image {
        QString path; // canonical
        QString mediaType;
        qint64 size = 0;
    };
    // Why the rule refuses a path: nothing found there, not a regular file, a name of no image
    // type, an empty file, or over the cap.
    enum class Refusal { missing, notAFile, notAnImageType, empty, tooLarge };
    // The image a path names under the rule (size from 1 byte to the cap), or nothing.
    static std::optional<Image> admit(const QString &path);
    // Why `path` is not admitted; nothing when it is.
    static std::optional<Refusal> refusal(const QString &path);
    // The image's bytes, read without blocking; nothing when the read fails or the size changed.
    static std::optional<QByteArray> read(const Image &image);

    // The bytes of one page's images so far.
    class Budget {
    public:
        bool fits(qint64 size) const { return size >= 0 && size <= maxPageBytes - m_used; }
        // Takes the size when it still fits; a refused size leaves the budget unchanged.
        bool take(qint64 size);
        qint64 used() const { return m_used; }

    private:
        qint64 m_used = 0;
    };
};

} // namespace Platform
