/*
 * Splits the path behind /proc/self/exe into folder and file name.
 */
#include "foundation/ExecutablePath.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace Platform {

namespace {
// Read once and kept for the process, a failure (empty path) included.
QString executableFile() {
    static const QString path = [] {
        char buffer[PATH_MAX + 1];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
        if (n <= 0)
            return QString();
        // readlink() writes no terminating null, so the length must be passed.
        return QFile::decodeName(QByteArray(buffer, n));
    }();
    return path;
}
} // namespace

QString ExecutablePath::directory() { return QFileInfo(executableFile()).absolutePath(); }

QString ExecutablePath::fileName() { return QFileInfo(executableFile()).fileName(); }

} // namespace Platform
