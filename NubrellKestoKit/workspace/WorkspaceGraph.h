#pragma once

#include "workspace/WorkspaceGraphEdge.h"
#include "workspace/WorkspaceGraphNode.h"

#include <QList>

// The link graph of a workspace: a node per document in document order, an edge per reference.
class WorkspaceGraph {
public:
    WorkspaceGraph() = default;
    WorkspaceGraph(QList<WorkspaceGraphNode> nodes, QList<WorkspaceGraphEdge> edges)
        : m_nodes(std::move(nodes)), m_edges(std::move(edges)) {}

    const QList<WorkspaceGraphNode> &nodes() const { return m_nodes; }
    const QList<WorkspaceGraphEdge> &edges() const { return m_edges; }

    bool operator==(const WorkspaceGraph &) const = default;

private:
    QList<WorkspaceGraphNode> m_nodes;
    QList<WorkspaceGraphEdge> m_edges;
};

Q_DECLARE_METATYPE(WorkspaceGraph)
