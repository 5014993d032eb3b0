#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Writes a whole file through QSaveFile: a temporary file beside the destination, renamed into
// place once complete. Never falls back to writing the destination directly, so a failure leaves
// the earlier file as it was. The data is flushed and checked before the rename, so a full disk
// fails too. The replacement keeps the earlier file's owner, group, mode, user extended
// attributes and ACL (what this process may not set is skipped).
class AtomicFileWriter {
public:
    // What a destination that is a symbolic link stands for. A document saved through its link
    // writes the file it points to, as editors do; an export replaces the link itself with the
    // new file, so a planted `notes.html` → `~/.bashrc` never has its target overwritten.
    enum class Links { followed, replaced };

    // Throws FileWriteError.
    static void write(const QString &path, const QByteArray &bytes, Links links = Links::followed);
    // A document the user saves: as write() with links followed, except that a file with more
    // than one hard link is rewritten in place, after a copy of its text beside it, so every
    // link sees the new text; a failed write puts the old text back. Throws FileWriteError.
    static void writeDocument(const QString &path, const QByteArray &bytes);
};

} // namespace Platform
