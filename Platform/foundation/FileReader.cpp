#include "FileReader.h"

#include "FileReadError.h"
#include "Utf8.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

QByteArray FileReader::readBytes(const QString &path, qint64 maxBytes) {
    using Kind = FileReadError::Kind;
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || native.contains('\0'))
        throw FileReadError(Kind::notFound, path);
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        throw FileReadError(errno == ENOENT || errno == ENOTDIR ? Kind::notFound : Kind::unreadable, path);
    if (!S_ISREG(before.st_mode))
        throw FileReadError(Kind::notRegularFile, path);
    // Non-blocking, so a file swapped for a FIFO after the check still cannot block.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileReadError(Kind::unreadable, path);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        throw FileReadError(Kind::notRegularFile, path);
    }
    if (maxBytes >= 0 && opened.st_size > maxBytes) {
        ::close(fd);
        throw FileReadError(Kind::tooLarge, path);
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(opened.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            throw FileReadError(Kind::unreadable, path);
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (maxBytes >= 0 && bytes.size() > maxBytes) {
            ::close(fd);
            throw FileReadError(Kind::tooLarge, path);
        }
    }
    ::close(fd);
    return bytes;
}

QString FileReader::readUtf8(const QString &path, qint64 maxBytes) {
    auto text = decodeUtf8Strict(readBytes(path, maxBytes));
    if (!text)
        throw FileReadError(FileReadError::Kind::notUTF8, path);
    return *text;
}

} // namespace Platform
