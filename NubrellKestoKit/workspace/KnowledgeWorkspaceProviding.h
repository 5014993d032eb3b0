#pragma once

#include "workspace/WorkspaceReference.h"
#include "workspace/WorkspaceSearchResult.h"
#include "workspace/WorkspaceSnapshot.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <utility>

// What the workspace window drives the workspace manager through. Everything runs on the main
// thread. An adopter sets its snapshot and then calls deliver() once per state change.
class KnowledgeWorkspaceProviding : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~KnowledgeWorkspaceProviding() override;

    // The empty snapshot while no folder is open, else that of the index built last.
    virtual WorkspaceSnapshot snapshot() const = 0;

    // A new, independent subscription: `receiver` is called at once with the current snapshot,
    // then with every snapshot published afterwards, in order, none dropped (a direct
    // connection on the main thread). It ends when `context` is destroyed or the returned
    // connection is disconnected. A callback subscription rather than a stream object, because a
    // stream that emits its first element before its consumer has connected loses it.
    QMetaObject::Connection updates(QObject *context, std::function<void(const WorkspaceSnapshot &)> receiver);

    // Open, replacing any open folder. Throws WorkspaceIndexError; on failure nothing changes.
    virtual QCoro::Task<void> openWorkspace(QUrl folderURL) = 0;
    // Re-index the open folder; returns at once when none is open. Throws WorkspaceIndexError.
    virtual QCoro::Task<void> refresh() = 0;
    // Close and forget the folder: publishes the empty snapshot.
    virtual void closeWorkspace() = 0;
    // Synchronous; empty while nothing is indexed.
    virtual QList<WorkspaceSearchResult> search(const QString &query) const = 0;
    virtual QList<WorkspaceReference> backlinks(const QUrl &documentURL) const = 0;

signals:
    // Use updates(): a subscriber that connects here directly misses the ordering rules.
    void snapshotPublished(const WorkspaceSnapshot &snapshot);

protected:
    // Hands a published snapshot to every subscriber. Snapshots reach each subscriber in the
    // order published, also when a subscriber publishes from inside its callback (closing the
    // workspace, say): the new one waits until the current one has reached everybody, instead of
    // overtaking it for the subscribers not yet called.
    void deliver(const WorkspaceSnapshot &snapshot);

private:
    std::deque<std::pair<quint64, WorkspaceSnapshot>> m_pending;
    quint64 m_published = 0;  // snapshots published so far
    quint64 m_delivering = 0; // the number of the one being handed out
    bool m_isDelivering = false;
};
