/*
 * Turns a file into a compact JSON record of its path and identity, and finds the file again from
 * that record. Creating a bookmark reads the identity and encodes it; resolving decodes the record
 * and tries the recorded path first. Only when no identity can be read there does a bounded search
 * compare identities in nearby folders. Failures come back as empty optionals, and no state is
 * kept between calls.
 */
#include "foundation/Bookmark.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

namespace {
// decode() accepts this number alone, so raising it makes every bookmark already stored
// unresolvable unless the old form is still read.
constexpr int formatVersion = 1;
// How far below the nearest remaining folder a moved file is looked for, and how many entries
// the search may visit, so a bookmark of a file in a big tree never stalls the caller.
constexpr int searchDepth = 2;
// One count for the whole search, not for each folder; skipped links use it up too.
constexpr int searchBudget = 5000;

// The folders to search, nearest first: the old folder (or its nearest existing ancestor) and
// everything up to searchDepth below it.
std::optional<QString> findByIdentity(const Bookmark::Record &record) {
    QString folder = QFileInfo(record.path).absolutePath();
    // Climbs to the nearest folder that exists: with /a/b gone, /a/b/c becomes /a/b, then /a. The
    // root is its own parent, which ends the climb.
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            return std::nullopt;
        folder = up;
    }
    // First in, first out, so nearer folders are listed before deeper ones. The start has depth 0
    // and folders down to depth 2 are listed, so start/x/y/file can still be found.
    QList<QPair<QString, int>> queue{{folder, 0}};
    int visited = 0;
    while (!queue.isEmpty()) {
        const auto [current, depth] = queue.takeFirst();
        QDirIterator it(current, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            if (++visited > searchBudget)
                return std::nullopt;
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            // identityOf() follows links, so a link to the moved file would match and its own path
            // would be returned. Skipping links also keeps linked folders from leading the search
            // elsewhere or round in circles.
            if (info.isSymLink())
                continue;
            // A folder is looked for as well as a file (a workspace folder that moved).
            const auto identity = Bookmark::identityOf(path);
            // Not operator==, which takes two absent birth times as equal and could accept a
            // reused inode.
            if (identity && Bookmark::sameFile(record.identity, *identity))
                return path;
            if (info.isDir() && depth + 1 <= searchDepth)
                queue.append({path, depth + 1});
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<Bookmark::Identity> Bookmark::identityOf(const QString &path) {
    struct statx sx {};
    const QByteArray native = QFile::encodeName(path);
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_INO | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    Identity identity;
    // Major number in the high half, minor in the low: 8 and 1 give 34359738369.
    identity.device = (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    identity.inode = sx.stx_ino;
    // The mask passed in is only a request; the returned one tells whether the file system
    // supplied a birth time.
    if (sx.stx_mask & STATX_BTIME)
        identity.birthTime = std::pair<qint64, quint32>(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    return identity;
}

bool Bookmark::sameFile(const Identity &recorded, const Identity &candidate) {
    return recorded.device == candidate.device && recorded.inode == candidate.inode && recorded.birthTime &&
           candidate.birthTime && *recorded.birthTime == *candidate.birthTime;
}

QByteArray Bookmark::encode(const Record &record) {
    // The 64-bit numbers are stored as decimal strings, because a JSON number read as a double is
    // inexact above 2^53.
    QJsonObject object{
        {"v", formatVersion},
        {"path", record.path},
        {"device", QString::number(record.identity.device)},
        {"inode", QString::number(record.identity.inode)},
    };
    if (record.identity.birthTime)
        object.insert("birthTime", QJsonArray{QString::number(record.identity.birthTime->first),
                                              QString::number(record.identity.birthTime->second)});
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Bookmark::Record> Bookmark::decode(const QByteArray &bookmark) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bookmark, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing or non-numeric version reads as 0 and is refused here.
    if (object.value("v").toInt() != formatVersion || !object.value("path").isString())
        return std::nullopt;
    Record record;
    record.path = object.value("path").toString();
    if (!QDir::isAbsolutePath(record.path))
        return std::nullopt;
    bool deviceOk = false, inodeOk = false;
    record.identity.device = object.value("device").toString().toULongLong(&deviceOk);
    record.identity.inode = object.value("inode").toString().toULongLong(&inodeOk);
    if (!deviceOk || !inodeOk)
        return std::nullopt;
    // A missing or malformed birth time does not spoil the record: it still resolves at its path,
    // but sameFile() can no longer match it after a move.
    const QJsonArray birth = object.value("birthTime").toArray();
    if (birth.size() == 2) {
        bool secondsOk = false, nanosOk = false;
        const qint64 seconds = birth[0].toString().toLongLong(&secondsOk);
        const quint32 nanos = birth[1].toString().toUInt(&nanosOk);
        if (secondsOk && nanosOk)
            record.identity.birthTime = std::pair<qint64, quint32>(seconds, nanos);
    }
    return record;
}

std::optional<QByteArray> Bookmark::create(const QUrl &file) const {
    if (!file.isLocalFile())
        return std::nullopt;
    // decode() refuses relative paths, so the path is made absolute first. Links in it are kept,
    // while the identity is that of the target.
    const QString path = QFileInfo(file.toLocalFile()).absoluteFilePath();
    const auto identity = identityOf(path);
    if (!identity)
        return std::nullopt;
    return encode({path, *identity});
}

std::optional<Bookmark::Resolution> Bookmark::resolve(const QByteArray &bookmark) const {
    const auto record = decode(bookmark);
    if (!record)
        return std::nullopt;
    // At its path: the same file, or one that replaced it there (an atomic save makes a new inode).
    if (const auto here = identityOf(record->path))
        return Resolution{QUrl::fromLocalFile(record->path), !(*here == record->identity)};
    // Always stale, since the recorded path no longer leads to the file.
    if (const auto moved = findByIdentity(*record))
        return Resolution{QUrl::fromLocalFile(*moved), true};
    return std::nullopt;
}

bool Bookmark::startAccessing(const QUrl &file) { return file.isLocalFile() && QFileInfo::exists(file.toLocalFile()); }

void Bookmark::stopAccessing(const QUrl &) {}

std::shared_ptr<Bookmark> Bookmark::standard() {
    static const std::shared_ptr<Bookmark> bookmark = std::make_shared<Bookmark>();
    return bookmark;
}

} // namespace Platform
