/*
 * Turns one stat() call into a comparable snapshot; every failure of the call, not just a missing
 * file, yields nothing.
 */
#include "foundation/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace Platform {

std::optional<FileIdentity> FileIdentity::of(const QString &path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // 2 s and 5 ns become 2000000005.
    return FileIdentity{info.st_dev, info.st_ino, qint64(info.st_size),
                        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace Platform
