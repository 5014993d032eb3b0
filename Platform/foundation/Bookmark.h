#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Platform {

// What stands in for a security-scoped bookmark: a file's absolute path and its identity (device,
// inode and birth time, from statx). Resolving finds the file at its path, or, when it has moved,
// the file with the same identity near where it was: in the nearest folder of its old path that
// still exists and up to two levels below it. A moved file is followed only when device, inode
// and birth time all match, so an inode number reused by an unrelated file (or one whose birth
// time the file system does not keep) is never taken for it.
//
// Linux has no sandbox, so access succeeds whenever the file is reachable. The standard instance
// is a plain object; tests that check access balancing hand code a FakeBookmark.
class Bookmark {
public:
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        // Seconds and nanoseconds; absent where the file system keeps no birth time.
        std::optional<std::pair<qint64, quint32>> birthTime;
        bool operator==(const Identity &) const = default;
    };
    struct Record {
        QString path;
        Identity identity;
    };
    struct Resolution {
        QUrl url;
        // The file was found elsewhere or is another file than recorded: make a new bookmark.
        bool stale = false;
    };

    virtual ~Bookmark() = default;

    // The bookmark of an existing local file (symbolic links followed for the identity); none when
    // it cannot be made.
    virtual std::optional<QByteArray> create(const QUrl &file) const;
    // None when the data is not a bookmark or the file can be found neither at its path nor by
    // its identity.
    virtual std::optional<Resolution> resolve(const QByteArray &bookmark) const;
    virtual bool startAccessing(const QUrl &file);
    virtual void stopAccessing(const QUrl &file);

    static std::shared_ptr<Bookmark> standard();

    // The parts of the format, for tests that need a bookmark of a particular shape.
    static std::optional<Identity> identityOf(const QString &path);
    static QByteArray encode(const Record &record);
    static std::optional<Record> decode(const QByteArray &bookmark);
    // Whether a candidate is the recorded file: device, inode and a known, equal birth time.
    static bool sameFile(const Identity &recorded, const Identity &candidate);
};

} // namespace Platform
