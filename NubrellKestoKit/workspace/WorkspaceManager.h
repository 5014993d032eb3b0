#pragma once

#include "foundation/CancellationToken.h"
#include "workspace/KnowledgeWorkspaceProviding.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class WorkspaceIndex;
class WorkspaceWatcher;

namespace Platform {
class Bookmark;
class UserDefaults;
}

// The knowledge workspace at run time: the open folder, its index, the watcher of its
// directories, the access to the folder and the bookmark that brings it back at the next start.
// Indexes are built off the main thread; every state change publishes one snapshot. A change in
// the folder re-indexes it once, 650 ms after the last change.
//
// Builds are never applied out of turn: an open is dropped when a later open, a close or a
// suspend began before its build ended, a re-index when any of them began after it or a newer
// re-index is in place (the caller gets CancellationError). Close, suspend and every open cancel the builds still
// running; an open that then fails starts the re-index it cancelled again. A re-index that is
// building when a change arrives completes, and the next follows.
//
// Main thread only.
class WorkspaceManager : public KnowledgeWorkspaceProviding {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds refreshDelay{650};

    // The folder is remembered through `bookmarks`, which also starts and stops the access to it.
    WorkspaceManager(Platform::UserDefaults &defaults, QString bookmarkKey,
                     std::shared_ptr<Platform::Bookmark> bookmarks, QObject *parent = nullptr);
    ~WorkspaceManager() override;

    WorkspaceSnapshot snapshot() const override { return m_snapshot; }
    // Throws WorkspaceIndexError, or CancellationError when a later open or a close overtook it.
    QCoro::Task<void> openWorkspace(QUrl folderURL) override;
    QCoro::Task<void> refresh() override;
    void closeWorkspace() override;
    QList<WorkspaceSearchResult> search(const QString &query) const override;
    QList<WorkspaceReference> backlinks(const QUrl &documentURL) const override;

    // Reopens the stored folder; never throws. Stored data that is no bookmark is removed; a
    // folder that cannot be found or indexed (an unmounted disk) keeps its bookmark for the next
    // start.
    QCoro::Task<void> restoreWorkspace();
    // Closes the workspace for this run and keeps the stored folder.
    void suspendWorkspace();

    // The watcher of the open folder, absent while none is open.
    const WorkspaceWatcher *watcher() const { return m_watcher.get(); }

    // Test seam: the quiet period before a re-index.
    void setRefreshDelayForTesting(std::chrono::milliseconds delay) { m_refreshTimer.setInterval(delay); }

signals:
    // After every re-index that the quiet period started, applied or not (for tests and
    // benchmarks that wait for one).
    void scheduledRefreshFinished();

private:
    void publish(const WorkspaceSnapshot &snapshot);
    void restartWatcher(const WorkspaceIndex &index);
    void scheduleRefresh();
    QCoro::Task<void> runScheduledRefresh();
    void stopAccess();
    CancellationToken beginBuild(bool reindex);
    void endBuild(const CancellationToken &token);
    // Cancels every running build; true when one of them was a re-index.
    bool cancelBuilds();
    // A re-index now, as the quiet period's end starts one.
    void startRefresh();

    Platform::UserDefaults &m_defaults;
    QString m_bookmarkKey;
    std::shared_ptr<Platform::Bookmark> m_bookmarks;
    WorkspaceSnapshot m_snapshot;
    std::shared_ptr<const WorkspaceIndex> m_index;
    std::unique_ptr<WorkspaceWatcher> m_watcher;
    std::optional<QUrl> m_securityScopedURL;
    QTimer m_refreshTimer;
    struct Build {
        CancellationToken token;
        bool reindex = false;
    };
    QList<Build> m_builds; // running builds, cancelled by close, suspend and open
    quint64 m_lastTicket = 0;          // every open, refresh, close and suspend takes the next
    quint64 m_folderRequest = 0;       // of the open, close or suspend that began last
    quint64 m_indexTicket = 0;         // of the operation whose state is in place
};
