#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace Platform {

// What the file system says a file is, to tell whether another program changed or replaced it:
// the device and inode (a rename puts another inode in place), the size and the modification
// time to the nanosecond (a rewrite in place).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    // The file the path names, through symbolic links (a save writes the link's target);
    // absent when there is none.
    static std::optional<FileIdentity> of(const QString &path);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

} // namespace Platform
