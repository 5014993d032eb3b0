#include "AtomicFileWriter.h"

#include "FileWriteError.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

// The new file is made beside the link under a fresh name, created exclusively (nothing planted
// there is followed) with the mode the umask gives a new file, and renamed over the link, which
// rename() replaces rather than follows.
void replaceLink(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    const auto failed = [&path] { return FileWriteError(path, QString::fromLocal8Bit(std::strerror(errno))); };
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                                      QString::number(QRandomGenerator::global()->generate64(), 36));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            throw failed();
    }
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
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw abandon(true);
        written += n;
    }
    if (::fsync(fd) != 0)
        throw abandon(true);
    if (::close(fd) != 0 || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        throw abandon(false);
}

} // namespace

void AtomicFileWriter::write(const QString &path, const QByteArray &bytes, Links links) {
    if (path.isEmpty())
        throw FileWriteError(path, QStringLiteral("No file name was given."));
    if (links == Links::replaced && QFileInfo(path).isSymLink())
        return replaceLink(path, bytes);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw FileWriteError(path, file.errorString());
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
