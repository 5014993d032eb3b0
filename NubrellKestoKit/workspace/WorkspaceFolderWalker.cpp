/*
 * Walks a folder tree by recursion, appending to one shared listing as it goes. Each visit reads a
 * whole directory, closes it, sorts the names and only then descends, so one directory is open at
 * a time at any depth. A folder that cannot be opened is dropped from the listing, except the
 * root, whose failure becomes an exception.
 */
#include "workspace/WorkspaceFolderWalker.h"

#include "foundation/MarkdownFileExtensions.h"
#include "workspace/WorkspaceIndexError.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A dot in first place starts no extension, so ".app" and "notes" both give an empty view, while
// "a.tar.app" gives "app".
QStringView extensionOf(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QStringView();
}

bool oneOf(QStringView extension, std::initializer_list<QStringView> set) {
    return std::any_of(set.begin(), set.end(),
                       [&](QStringView e) { return extension.compare(e, Qt::CaseInsensitive) == 0; });
}

std::optional<QDateTime> modificationDate(const struct stat &st) {
    // Fractions of a millisecond are cut off: 5 s and 250,900,000 ns give 5250.
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

struct Entry {
    QByteArray name;
    bool directory = false;
    struct stat st {};
};

class Walk {
public:
    Walk(const CancellationToken &token, WorkspaceFolderWalker::Listing &listing)
        : m_token(token), m_listing(listing) {}

    // Lists one directory and descends; false when it could not be opened.
    bool visit(const QString &path, bool followLink) {
        // Checked while neither this call nor its callers hold a directory open, so the exception
        // leaks no descriptor.
        m_token.checkCancelled();
        const QByteArray native = QFile::encodeName(path);
        // O_NOFOLLOW makes the open fail if a link has taken the folder's place since its parent
        // was read; only the root may be a link itself.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
        const int fd = ::open(native.constData(), flags);
        if (fd < 0)
            return false;
        // On success the stream owns the descriptor and closedir closes it; on failure it is still
        // ours to close.
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return false;
        }
        std::vector<Entry> entries;
        while (const dirent *e = ::readdir(dir)) {
            if (e->d_name[0] == '.')
                continue; // hidden, and "." and ".."
            Entry entry;
            entry.name = QByteArray(e->d_name);
            // lstat semantics: a symbolic link is neither a file nor a directory here.
            if (::fstatat(::dirfd(dir), e->d_name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(entry.st.st_mode))
                entry.directory = true;
            else if (!S_ISREG(entry.st.st_mode))
                continue;
            entries.push_back(std::move(entry));
        }
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });

        // Under the root "/" another slash would give "//name".
        const QString prefix = path == u"/" ? path : path + u'/';
        for (const Entry &entry : entries) {
            const QString name = QFile::decodeName(entry.name);
            if (entry.directory) {
                // A directory is listed before those below it; a package itself, not its inside.
                m_listing.directories.append(prefix + name);
                // visit returns false only before it has appended anything, so the last directory
                // is still the one added above.
                if (!WorkspaceFolderWalker::isPackageName(name) && !visit(prefix + name, false))
                    m_listing.directories.removeLast(); // a failed visit lists nothing
            } else if (WorkspaceFolderWalker::isMarkdownFileName(name)) {
                m_listing.files.append({prefix + name, modificationDate(entry.st)});
            }
        }
        return true;
    }

private:
    const CancellationToken &m_token;
    WorkspaceFolderWalker::Listing &m_listing;
};

} // namespace

WorkspaceFolderWalker::Listing WorkspaceFolderWalker::walk(const QString &rootPath, const CancellationToken &token) {
    Listing listing;
    listing.directories.append(rootPath);
    Walk walk(token, listing);
    if (!walk.visit(rootPath, true))
        throw WorkspaceIndexError(WorkspaceIndexError::Kind::unreadableDirectory);
    return listing;
}

bool WorkspaceFolderWalker::isMarkdownFileName(QStringView name) {
    return Platform::MarkdownFileExtensions::matches(name);
}

bool WorkspaceFolderWalker::isPackageName(QStringView name) {
    return oneOf(extensionOf(name), {u"app", u"bundle", u"framework", u"plugin", u"appex", u"kext", u"rtfd",
                                     u"pkg", u"xcodeproj", u"xcworkspace"});
}
