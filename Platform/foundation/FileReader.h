#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Reads files the user or the system names, without ever blocking: only regular files (symlinks
// resolved) are opened, and they are opened non-blocking, so a FIFO named "x.md" fails at once.
class FileReader {
public:
    // Documents read for display: larger files are refused before they are read (a sparse file
    // of gigabytes would otherwise be read whole).
    static constexpr qint64 kDisplayLimit = 64 * 1024 * 1024;

    // maxBytes < 0: no limit. Throws FileReadError.
    static QByteArray readBytes(const QString &path, qint64 maxBytes = -1);
    // A file below an open directory, never through a symbolic link in any component of the
    // relative path (nor by ".." out of the directory): for files of a tree that others may change
    // between listing and reading. Throws FileReadError (notRegularFile for a link).
    static QByteArray readBytesBeneath(int directoryFd, const QString &relativePath, qint64 maxBytes = -1);
    // Strict UTF-8 text (initial byte-order mark dropped). Throws FileReadError.
    static QString readUtf8(const QString &path, qint64 maxBytes = -1);
};

} // namespace Platform
