#include "AtomicFileWriter.h"

#include "FileWriteError.h"

#include <QSaveFile>

namespace Platform {

void AtomicFileWriter::write(const QString &path, const QByteArray &bytes) {
    if (path.isEmpty())
        throw FileWriteError(path, QStringLiteral("No file name was given."));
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
