#include "foundation/AtomicFileWriter.h"

#include "foundation/FileWriteError.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Platform {

namespace {

// The reason of the last failed call, as the error text shows it.
QString lastReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A new file beside the one named, ".<name><infix><random>", created exclusively (nothing planted
// there is followed); -1 with errno set when none could be made.
int createBeside(const QFileInfo &file, const QString &infix, mode_t mode, QByteArray &name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(file.absolutePath() + QStringLiteral("/.") + file.fileName() + infix +
                                 QString::number(QRandomGenerator::global()->generate64(), 36));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray &bytes) {
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// The new file is made beside the link under a fresh name, created exclusively (nothing planted
// there is followed) with the mode the umask gives a new file, and renamed over the link, which
// rename() replaces rather than follows.
void replaceLink(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    const auto failed = [&path] { return FileWriteError(path, lastReason()); };
    QByteArray temporary;
    const int fd = createBeside(info, QStringLiteral("."), 0666, temporary);
    if (fd < 0)
        throw failed();
    // The reason is taken before close() and unlink() can change errno.
    const auto abandon = [&](bool stillOpen) {
        const FileWriteError error = failed();
        if (stillOpen)
            ::close(fd);
        ::unlink(temporary.constData());
        return error;
    };
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        throw abandon(true);
    if (::close(fd) != 0 || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        throw abandon(false);
}

// Extended attributes a replacement carries over: the user's own (tags, comments) and the
// access ACL. Others (security labels, trusted.*) are the system's to set.
bool carriedAttribute(const char *name) {
    return std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, "system.posix_acl_access") == 0;
}

// Gives the new file the owner, group, mode, extended attributes and ACL of the file it
// replaces. What this process may not set (another owner without privilege, an attribute the
// file system does not keep) is left as the new file has it.
void carryIdentity(const QByteArray &original, int fd) {
    struct stat info {};
    if (::stat(original.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (::fchown(fd, info.st_uid, info.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), info.st_gid);
    // After the owner: a change of owner clears the set-ID bits.
    (void)::fchmod(fd, info.st_mode & 07777);
    const ssize_t listSize = ::listxattr(original.constData(), nullptr, 0);
    if (listSize <= 0)
        return;
    QByteArray names(listSize, '\0');
    const ssize_t listed = ::listxattr(original.constData(), names.data(), size_t(names.size()));
    for (qsizetype at = 0; listed > 0 && at < listed; at += qsizetype(std::strlen(names.constData() + at)) + 1) {
        const char *name = names.constData() + at;
        if (!carriedAttribute(name))
            continue;
        const ssize_t valueSize = ::getxattr(original.constData(), name, nullptr, 0);
        if (valueSize < 0)
            continue;
        QByteArray value(valueSize, '\0');
        const ssize_t read = ::getxattr(original.constData(), name, value.data(), size_t(value.size()));
        if (read >= 0)
            (void)::fsetxattr(fd, name, value.constData(), size_t(read), 0);
    }
}

bool replaceContents(int fd, const QByteArray &bytes) {
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
}

// A file with more than one name: a rename would give this name a new file and leave the others
// with the old text, so the file itself is rewritten. A copy of the old text beside it comes
// first; a failed write puts the old text back, and the copy goes once the file holds either.
void writeInPlace(const QString &path, const QByteArray &native, const QByteArray &bytes) {
    const int fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw FileWriteError(path, lastReason());
    QByteArray old;
    for (char buffer[65536];;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const FileWriteError error(path, lastReason());
            ::close(fd);
            throw error;
        }
        if (n == 0)
            break;
        old.append(buffer, n);
    }
    QByteArray backup;
    const int backupFd = createBeside(QFileInfo(path), QStringLiteral(".backup-"), 0600, backup);
    if (backupFd < 0 || !writeAll(backupFd, old) || ::fsync(backupFd) != 0) {
        const FileWriteError error(path, lastReason());
        if (backupFd >= 0) {
            ::close(backupFd);
            ::unlink(backup.constData());
        }
        ::close(fd);
        throw error;
    }
    ::close(backupFd);
    if (replaceContents(fd, bytes)) {
        const bool closed = ::close(fd) == 0;
        if (closed) {
            ::unlink(backup.constData());
            return;
        }
    }
    const FileWriteError failed(path, lastReason());
    if (replaceContents(fd, old)) {
        ::close(fd);
        ::unlink(backup.constData());
        throw failed;
    }
    ::close(fd);
    // The old text could not be put back: the copy stays, and the error says where.
    throw FileWriteError(path, failed.errorDescription() + QStringLiteral(" The earlier text is kept in “%1”.")
                                                              .arg(QFile::decodeName(backup)));
}

QString followedTarget(const QString &path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.canonicalFilePath() : path;
}

} // namespace

void AtomicFileWriter::writeDocument(const QString &path, const QByteArray &bytes) {
    const QByteArray native = QFile::encodeName(followedTarget(path));
    struct stat existing {};
    if (!path.isEmpty() && !native.isEmpty() && ::lstat(native.constData(), &existing) == 0 &&
        S_ISREG(existing.st_mode) && existing.st_nlink > 1)
        return writeInPlace(path, native, bytes);
    write(path, bytes, Links::followed);
}

void AtomicFileWriter::write(const QString &path, const QByteArray &bytes, Links links) {
    if (path.isEmpty())
        throw FileWriteError(path, QStringLiteral("No file name was given."));
    if (links == Links::replaced && QFileInfo(path).isSymLink())
        return replaceLink(path, bytes);
    // The file a followed link names is the one whose identity is kept.
    const QByteArray native = QFile::encodeName(followedTarget(path));
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw FileWriteError(path, file.errorString());
    if (!native.isEmpty())
        carryIdentity(native, int(file.handle()));
    // QSaveFile buffers small writes and its commit() ignores a failed flush: on a full disk a
    // short file would be committed empty. Flush and check before committing.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileWriteError(path, reason);
    }
    if (!file.commit())
        throw FileWriteError(path, file.errorString());
}

} // namespace Platform
