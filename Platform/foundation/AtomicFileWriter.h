#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Writes a whole file through QSaveFile: a temporary file beside the destination, renamed into
// place once complete. Never falls back to writing the destination directly, so a failure leaves
// the earlier file as it was. The data is flushed and checked before the rename, so a full disk
// fails too.
class AtomicFileWriter {
public:
    // Throws FileWriteError.
    static void write(const QString &path, const QByteArray &bytes);
};

} // namespace Platform
