#include "foundation/FileReader.h"

#include "foundation/FileReadError.h"
#include "foundation/Utf8.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

using Kind = FileReadError::Kind;

// Reads an opened descriptor to its end (and closes it) after checking that it is a regular file
// within the size limit.
QByteArray readOpened(int fd, const QString &path, qint64 maxBytes) {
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

// openat2() with symbolic links refused in every component and ".." kept below the directory;
// glibc 2.36 has no wrapper.
int openBeneath(int directoryFd, const QByteArray &relative, int flags) {
    struct open_how how {};
    how.flags = static_cast<quint64>(flags);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        const long fd = ::syscall(SYS_openat2, directoryFd, relative.constData(), &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        if (errno == EINTR)
            continue;
        if (errno == ENOSYS)
            return ::openat(directoryFd, relative.constData(), flags);
        return -1;
    }
}

} // namespace

QByteArray FileReader::readBytes(const QString &path, qint64 maxBytes) {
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
    return readOpened(fd, path, maxBytes);
}

QByteArray FileReader::readBytesBeneath(int directoryFd, const QString &relativePath, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(relativePath);
    if (relativePath.isEmpty() || native.contains('\0') || native.startsWith('/'))
        throw FileReadError(Kind::notFound, relativePath);
    // O_NOFOLLOW as well, for kernels without openat2 (the fallback then guards the last
    // component only); the opened file is checked to be a regular file in every case.
    const int fd = openBeneath(directoryFd, native, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw FileReadError(error == ENOENT || error == ENOTDIR ? Kind::notFound
                            : error == ELOOP || error == EXDEV ? Kind::notRegularFile
                                                               : Kind::unreadable,
                            relativePath);
    }
    return readOpened(fd, relativePath, maxBytes);
}

QString FileReader::readUtf8(const QString &path, qint64 maxBytes) {
    auto text = decodeUtf8Strict(readBytes(path, maxBytes));
    if (!text)
        throw FileReadError(FileReadError::Kind::notUTF8, path);
    return *text;
}

} // namespace Platform
