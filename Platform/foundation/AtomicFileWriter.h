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
    // What a destination that is a symbolic link stands for. A document saved through its link
    // writes the file it points to, as editors do; an export replaces the link itself with the
    // new file, so a planted `notes.html` → `~/.bashrc` never has its target overwritten.
    enum class Links { followed, replaced };

    // Throws FileWriteError.
    static void write(const QString &path, const QByteArray &bytes, Links links = Links::followed);
};

} // namespace Platform
