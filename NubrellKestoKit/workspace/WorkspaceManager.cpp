#include "WorkspaceManager.h"

#include "Bookmark.h"
#include "CancellationError.h"
#include "UserDefaults.h"
#include "WorkspaceIndex.h"
#include "WorkspaceWatcher.h"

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
      m_bookmarks(bookmarks ? std::move(bookmarks) : Platform::Bookmark::standard()) {
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    m_refreshTimer.setInterval(refreshDelay);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        auto running = runScheduledRefresh();
        Q_UNUSED(running); // runs on by itself
    });
}

WorkspaceManager::~WorkspaceManager() {
    m_refreshTimer.stop();
    cancelBuilds();
    m_watcher.reset();
    stopAccess();
}

CancellationToken WorkspaceManager::beginBuild() {
    CancellationToken token;
    m_builds.append(token);
    return token;
}

void WorkspaceManager::endBuild(const CancellationToken &token) {
    m_builds.removeIf([&](const CancellationToken &t) { return t == token; });
}

void WorkspaceManager::cancelBuilds() {
    for (const CancellationToken &token : std::as_const(m_builds))
        token.cancel();
    m_builds.clear();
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
    cancelBuilds(); // a newer open supersedes every build still running
    const CancellationToken token = beginBuild();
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
        if (self)
            endBuild(token);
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
    const CancellationToken token = beginBuild();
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
    m_refreshTimer.stop();
    cancelBuilds();
    m_watcher.reset();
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
    const auto resolved = m_bookmarks->resolve(*bookmark);
    if (!resolved) {
        m_defaults.removeObject(m_bookmarkKey);
        co_return;
    }
    try {
        auto opening = openWorkspace(resolved->url);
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
    m_watcher.reset(); // releases its instance before the next one is made
    const QPointer<WorkspaceManager> self(this);
    m_watcher = std::make_unique<WorkspaceWatcher>(index.rootURL(), [self] {
        if (self)
            self->scheduleRefresh();
    });
    m_watcher->start(index.directories());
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

