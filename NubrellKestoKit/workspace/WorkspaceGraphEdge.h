/*
 * Holds an edge as three strings and doesn't check that its ends name existing nodes; the metatype
 * declaration lets it be stored in a QVariant.
 */
#pragma once

#include <QMetaType>
#include <QString>

// One reference as an edge of the link graph.
class WorkspaceGraphEdge {
public:
    WorkspaceGraphEdge() = default;
    WorkspaceGraphEdge(QString id, QString sourceID, QString targetID)
        : m_id(std::move(id)), m_sourceID(std::move(sourceID)), m_targetID(std::move(targetID)) {}

    const QString &id() const { return m_id; }
    const QString &sourceID() const { return m_sourceID; }
    const QString &targetID() const { return m_targetID; }

    // The id counts too, so two edges with the same ends differ if their ids do.
    bool operator==(const WorkspaceGraphEdge &) const = default;

private:
    QString m_id;
    QString m_sourceID;
    QString m_targetID;
};

Q_DECLARE_METATYPE(WorkspaceGraphEdge)
