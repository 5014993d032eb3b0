#include "workspace/KnowledgeWorkspaceProviding.h"

KnowledgeWorkspaceProviding::~KnowledgeWorkspaceProviding() = default;

QMetaObject::Connection KnowledgeWorkspaceProviding::updates(
    QObject *context, std::function<void(const WorkspaceSnapshot &)> receiver) {
    // The current snapshot first, then every one published after it: a subscription made while
    // earlier snapshots are still being handed out skips those, since it starts from the newest.
    const quint64 since = m_published;
    receiver(snapshot());
    return connect(
        this, &KnowledgeWorkspaceProviding::snapshotPublished, context,
        [this, since, receiver = std::move(receiver)](const WorkspaceSnapshot &published) {
            if (m_delivering > since)
                receiver(published);
        },
        Qt::DirectConnection);
}

void KnowledgeWorkspaceProviding::deliver(const WorkspaceSnapshot &snapshot) {
    m_pending.emplace_back(++m_published, snapshot);
    if (m_isDelivering)
        return; // the loop below hands it out after the current one
    m_isDelivering = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_isDelivering};
    while (!m_pending.empty()) {
        auto [number, next] = std::move(m_pending.front());
        m_pending.pop_front();
        m_delivering = number;
        emit snapshotPublished(next);
    }
}
