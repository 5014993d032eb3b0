#pragma once

#include "workspace/WorkspaceDocument.h"
#include "workspace/WorkspaceGraph.h"

// Everything the workspace window shows at one moment. "No workspace" is told by rootURL alone:
// an open folder without Markdown files has a root and no documents. Equality includes
// indexedAt, so two builds of an unchanged folder differ.
class WorkspaceSnapshot {
public:
    // The empty snapshot: no workspace open.
    WorkspaceSnapshot() = default;
    WorkspaceSnapshot(std::optional<QUrl> rootURL, QList<WorkspaceDocument> documents, WorkspaceGraph graph,
                      std::optional<QDateTime> indexedAt)
        : m_rootURL(std::move(rootURL)), m_documents(std::move(documents)), m_graph(std::move(graph)),
          m_indexedAt(std::move(indexedAt)) {}

    const std::optional<QUrl> &rootURL() const { return m_rootURL; }
    const QList<WorkspaceDocument> &documents() const { return m_documents; }
    const WorkspaceGraph &graph() const { return m_graph; }
    const std::optional<QDateTime> &indexedAt() const { return m_indexedAt; }

    bool operator==(const WorkspaceSnapshot &) const = default;

private:
    std::optional<QUrl> m_rootURL;
    QList<WorkspaceDocument> m_documents;
    WorkspaceGraph m_graph;
    std::optional<QDateTime> m_indexedAt;
};

Q_DECLARE_METATYPE(WorkspaceSnapshot)
