#include "workspace/WorkspaceManager.h"

#include "foundation/Bookmark.h"
#include "foundation/CancellationError.h"
#include "foundation/UserDefaults.h"
#include "workspace/WorkspaceIndex.h"
#include "workspace/WorkspaceWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <utility>

namespace {

QUrl standardizedFolder(const QUrl &url) {
    if (!url.isLocalFile())
        return url;
    return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()));
}

// Freeing an index of 10,000 notes takes a fifth of a second: never on the main thread. The
// caller has dropped its snapshot copy first, so the last reference goes here.
void releaseInBackground(std::shared_ptr<const WorkspaceIndex> index) {
    if (index)
        QThreadPool::globalInstance()->start([index = std::move(index)]() mutable { index.reset(); });
}

} // namespace

WorkspaceManager::WorkspaceManager(Platform::UserDefaults &defaults, QString bookmarkKey,
                                   std::shared_ptr<Platform::Bookmark> bookmarks, QObject *parent)
    : KnowledgeWorkspaceProviding(parent), m_defaults(defaults), m_bookmarkKey(std::move(bookmarkKey)),
      m_bookmarks(std::move(bookmarks)) {
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    m_refreshTimer.setInterval(refreshDelay);
    connect(&m_refreshTimer, &QTimer::timeout, this, &WorkspaceManager::startRefresh);
}

WorkspaceManager::~WorkspaceManager() {
    m_watcher.reset();
    m_refreshTimer.stop();
    cancelBuilds();
    stopAccess();
}

CancellationToken WorkspaceManager::beginBuild(bool reindex) {
    CancellationToken token;
    m_builds.append({token, reindex});
    return token;
}

void WorkspaceManager::endBuild(const CancellationToken &token) {
    m_builds.removeIf([&](const Build &b) { return b.token == token; });
}

bool WorkspaceManager::cancelBuilds() {
    bool reindexing = false;
    for (const Build &build : std::as_const(m_builds)) {
        build.token.cancel();
        reindexing = reindexing || build.reindex;
    }
    m_builds.clear();
    return reindexing;
}

void WorkspaceManager::stopAccess() {
    if (m_securityScopedURL)
        m_bookmarks->stopAccessing(*m_securityScopedURL);
    m_securityScopedURL.reset();
}

QCoro::Task<void> WorkspaceManager::openWorkspace(QUrl folderURL) {
    Q_ASSERT(QThread::currentThread() == thread());
    const QUrl folder = standardizedFolder(folderURL);
    const quint64 ticket = ++m_lastTicket;
    m_folderRequest = ticket;
    // A newer open supersedes every build still running; a re-index it cancels is started again
    // should this open fail, so the open folder's index still catches up with it.
    const bool cancelledReindex = cancelBuilds();
    const CancellationToken token = beginBuild(false);
    const std::shared_ptr<Platform::Bookmark> bookmarks = m_bookmarks; // outlives the manager if need be
    const bool started = bookmarks->startAccessing(folder);
    const auto giveBack = [&] {
        if (started)
            bookmarks->stopAccessing(folder);
    };
    const QPointer<WorkspaceManager> self(this);
    std::shared_ptr<const WorkspaceIndex> index;
    try {
        auto building = WorkspaceIndex::build(folder, token);
        index = co_await std::move(building);
    } catch (...) {
        giveBack();
        if (self) {
            endBuild(token);
            if (cancelledReindex && ticket == m_folderRequest && m_index)
                startRefresh();
        }
        throw;
    }
    if (!self) {
        giveBack();
        throw CancellationError();
    }
    endBuild(token);
    if (ticket != m_folderRequest) {
        giveBack(); // a later open, or a close, began meanwhile
        throw CancellationError();
    }
    stopAccess();
    if (started)
        m_securityScopedURL = folder;
    auto previous = std::exchange(m_index, index);
    m_indexTicket = ticket;
    publish(index->snapshot());
    releaseInBackground(std::move(previous));
    if (!self || m_indexTicket != ticket)
        co_return; // a subscriber closed or replaced it on seeing it
    if (const auto bookmark = m_bookmarks->create(index->rootURL()))
        m_defaults.setValue(m_bookmarkKey, *bookmark);
    restartWatcher(*index);
}

QCoro::Task<void> WorkspaceManager::refresh() {
    Q_ASSERT(QThread::currentThread() == thread());
    const auto root = m_snapshot.rootURL();
    if (!root)
        co_return;
    const QUrl folder = *root;
    const quint64 ticket = ++m_lastTicket;
    const CancellationToken token = beginBuild(true);
    const QPointer<WorkspaceManager> self(this);
    std::shared_ptr<const WorkspaceIndex> index;
    try {
        auto building = WorkspaceIndex::build(folder, token);
        index = co_await std::move(building);
    } catch (...) {
        if (self)
            endBuild(token);
        throw;
    }
    if (!self)
        throw CancellationError();
    endBuild(token);
    // Dropped when the folder was closed or replaced meanwhile, or a newer re-index is in place.
    if (ticket < m_folderRequest || ticket <= m_indexTicket || !m_index || m_index->rootURL() != folder)
        throw CancellationError();
    auto previous = std::exchange(m_index, index);
    m_indexTicket = ticket;
    publish(index->snapshot());
    releaseInBackground(std::move(previous));
    if (!self || m_indexTicket != ticket)
        co_return;
    restartWatcher(*index);
}

void WorkspaceManager::suspendWorkspace() {
    m_folderRequest = m_indexTicket = ++m_lastTicket;
    m_watcher.reset(); // before the timer stops: what it still reports starts nothing
    m_refreshTimer.stop();
    cancelBuilds();
    stopAccess();
    auto previous = std::move(m_index);
    m_index.reset();
    publish(WorkspaceSnapshot());
    releaseInBackground(std::move(previous));
}

void WorkspaceManager::closeWorkspace() {
    suspendWorkspace();
    m_defaults.removeObject(m_bookmarkKey);
}

QCoro::Task<void> WorkspaceManager::restoreWorkspace() {
    const auto bookmark = m_defaults.dataForKey(m_bookmarkKey);
    if (!bookmark)
        co_return;
    // A stale bookmark (the folder moved) is used like a fresh one; the open stores a new one.
    // One that is well formed but finds no folder (an unmounted disk) is tried at its path: the
    // open fails and the bookmark stays for the next start. Only data that is no bookmark goes.
    QUrl folder;
    if (const auto resolved = m_bookmarks->resolve(*bookmark)) {
        folder = resolved->url;
    } else if (const auto record = Platform::Bookmark::decode(*bookmark)) {
        folder = QUrl::fromLocalFile(record->path);
    } else {
        m_defaults.removeObject(m_bookmarkKey);
        co_return;
    }
    try {
        auto opening = openWorkspace(folder);
        co_await std::move(opening);
    } catch (...) {
        // The folder is tried again at the next start: its bookmark stays.
    }
}

QList<WorkspaceSearchResult> WorkspaceManager::search(const QString &query) const {
    return m_index ? m_index->search(query) : QList<WorkspaceSearchResult>();
}

QList<WorkspaceReference> WorkspaceManager::backlinks(const QUrl &documentURL) const {
    return m_index ? m_index->backlinks(documentURL) : QList<WorkspaceReference>();
}

void WorkspaceManager::publish(const WorkspaceSnapshot &snapshot) {
    m_snapshot = snapshot;
    deliver(snapshot);
}

void WorkspaceManager::restartWatcher(const WorkspaceIndex &index) {
    const QPointer<WorkspaceManager> self(this);
    auto next = std::make_unique<WorkspaceWatcher>(index.rootURL(), [self] {
        if (self)
            self->scheduleRefresh();
    });
    // The new watches are in place before the old ones go, and the old watcher reports what is
    // still queued on it as it stops: a change made while the index was built, or just after,
    // starts one more re-index instead of being lost between the two.
    next->start(index.directories());
    std::exchange(m_watcher, std::move(next)).reset();
}

void WorkspaceManager::startRefresh() {
    auto running = runScheduledRefresh();
    Q_UNUSED(running); // runs on by itself
}

void WorkspaceManager::scheduleRefresh() { m_refreshTimer.start(); }

QCoro::Task<void> WorkspaceManager::runScheduledRefresh() {
    const QPointer<WorkspaceManager> self(this);
    try {
        auto refreshing = refresh();
        co_await std::move(refreshing);
    } catch (...) {
        // A re-index that fails (the folder vanished) or is overtaken keeps what is shown.
    }
    if (self)
        emit self->scheduledRefreshFinished();
}

