#include "KnowledgeWorkspaceProviding.h"

KnowledgeWorkspaceProviding::~KnowledgeWorkspaceProviding() = default;

QMetaObject::Connection KnowledgeWorkspaceProviding::updates(
    QObject *context, std::function<void(const WorkspaceSnapshot &)> receiver) {
    // The current snapshot first, then the connection: both on the main thread, so no
    // publication can fall between them.
    receiver(snapshot());
    return connect(this, &KnowledgeWorkspaceProviding::snapshotPublished, context, std::move(receiver),
                   Qt::DirectConnection);
}
