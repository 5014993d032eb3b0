#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Tells the workspace manager that something changed in the open folder: one inotify instance
// per watcher and one watch per directory (the folder and every directory below it, except
// hidden ones and what lies below them; links are never followed). Every event is reported;
// coalescing and re-indexing are the manager's. Only changes are watched (entries created,
// deleted or moved, files written, attributes), never reads, so a re-index of the folder does
// not report itself. Names starting with "." (editor swap files, ".git") are never indexed and
// report nothing.
//
// When the system's watch limit (fs.inotify.max_user_watches, or max_user_instances for the
// instance itself) is reached, the watcher keeps the watches it has, warns once and says so
// through isComplete(); the folder is then still indexed in full at every re-index, but changes
// below the unwatched directories start none.
//
// Lives on the main thread; the callback is called there.
class WorkspaceWatcher : public QObject {
    Q_OBJECT

public:
    WorkspaceWatcher(QUrl rootURL, std::function<void()> onChange, QObject *parent = nullptr);
    ~WorkspaceWatcher() override;

    const QUrl &rootURL() const { return m_rootURL; }

    // (Re)builds the watches over the folder's current directory tree.
    void start();
    // The same over directories already listed (the root first), as the index's walk found them.
    void start(const QStringList &directories);
    // Removes every watch and releases the instance, after reporting the changes still queued on
    // it; safe to call any number of times.
    void stop();

    bool isWatching() const { return m_fd >= 0; }
    qsizetype watchedDirectoryCount() const { return m_watched; }
    // Directories that could not be watched because a system limit was reached.
    qsizetype unwatchedDirectoryCount() const { return m_unwatched; }
    // Every directory that could be opened is watched.
    bool isComplete() const { return m_unwatched == 0; }

private:
    void readEvents();
    // Reads what is queued on the instance once: the number of changes, none when nothing is.
    static std::optional<int> readChanges(int fd);

    QUrl m_rootURL;
    std::function<void()> m_onChange;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    qsizetype m_watched = 0;
    qsizetype m_unwatched = 0;
};
