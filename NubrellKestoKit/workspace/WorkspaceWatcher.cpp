#include "workspace/WorkspaceWatcher.h"

#include "workspace/WorkspaceFolderWalker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Changes only: reads, opens and closes never count, or every re-index would report itself.
constexpr uint32_t changeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

WorkspaceWatcher::WorkspaceWatcher(QUrl rootURL, std::function<void()> onChange, QObject *parent)
    : QObject(parent), m_rootURL(std::move(rootURL)), m_onChange(std::move(onChange)) {}

WorkspaceWatcher::~WorkspaceWatcher() { stop(); }

void WorkspaceWatcher::start() {
    const QString root = QDir::cleanPath(QFileInfo(m_rootURL.toLocalFile()).absoluteFilePath());
    QStringList directories;
    try {
        directories = WorkspaceFolderWalker::walk(root).directories;
    } catch (...) {
        directories = {root}; // an unreadable root may still be watched
    }
    start(directories);
}

void WorkspaceWatcher::start(const QStringList &directories) {
    stop();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        m_unwatched = directories.size();
        qWarning("Workspace folder %s is not watched: %s (see fs.inotify.max_user_instances); "
                 "changes are seen at the next re-index",
                 qPrintable(m_rootURL.toLocalFile()), std::strerror(errno));
        return;
    }
    for (qsizetype i = 0; i < directories.size(); ++i) {
        const QByteArray path = QFile::encodeName(directories[i]);
        // The root as chosen may be a link to the folder (the walk goes through it too); links
        // below it are never followed.
        const uint32_t follow = i == 0 ? 0 : IN_DONT_FOLLOW;
        if (::inotify_add_watch(m_fd, path.constData(), changeMask | IN_ONLYDIR | follow) >= 0) {
            ++m_watched;
        } else if (errno == ENOSPC) {
            // The per-user watch limit: every further directory would fail the same way.
            m_unwatched = directories.size() - i;
            qWarning("Workspace folder %s: %lld of %lld directories are not watched, the system's watch limit "
                     "(fs.inotify.max_user_watches) is reached; changes below them are seen at the next re-index",
                     qPrintable(m_rootURL.toLocalFile()), qlonglong(m_unwatched), qlonglong(directories.size()));
            break;
        }
        // Any other failure (vanished, no permission, not a directory) leaves that one out.
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &WorkspaceWatcher::readEvents);
}

void WorkspaceWatcher::stop() {
    m_notifier.reset(); // before its descriptor closes
    m_watched = 0;
    m_unwatched = 0;
    if (m_fd < 0)
        return;
    const int fd = std::exchange(m_fd, -1);
    // What the instance holds unread is reported before it closes (it may be a change made just
    // before a re-index replaced this watcher); closing removes every watch of the instance.
    int changes = 0;
    while (const std::optional<int> read = readChanges(fd))
        changes += *read;
    ::close(fd);
    const std::function<void()> onChange = m_onChange; // the callback may destroy this watcher
    for (int i = 0; i < changes; ++i)
        onChange();
}

std::optional<int> WorkspaceWatcher::readChanges(int fd) {
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    ssize_t n;
    do
        n = ::read(fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return std::nullopt;
    int changes = 0;
    for (ssize_t at = 0; at < n;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
            ++changes; // events were lost: something changed
            continue;
        }
        if (event->mask & IN_IGNORED)
            continue; // a watch went away with its directory, whose deletion was reported
        if (event->len > 0 && event->name[0] == '.')
            continue;
        ++changes;
    }
    return changes;
}

void WorkspaceWatcher::readEvents() {
    const QPointer<WorkspaceWatcher> self(this);
    while (self && m_fd >= 0) {
        const std::optional<int> changes = readChanges(m_fd);
        if (!changes)
            return;
        // The callback may stop or destroy this watcher.
        for (int i = 0; i < *changes && self && m_fd >= 0; ++i)
            m_onChange();
    }
}
