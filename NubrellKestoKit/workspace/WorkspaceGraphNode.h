#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// One document as a node of the link graph.
class WorkspaceGraphNode {
public:
    WorkspaceGraphNode() = default;
    WorkspaceGraphNode(QString id, QString title, QUrl url, qint64 linkCount)
        : m_id(std::move(id)), m_title(std::move(title)), m_url(std::move(url)), m_linkCount(linkCount) {}

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QUrl &url() const { return m_url; }
    // References that have the document as source or as target.
    qint64 linkCount() const { return m_linkCount; }

    bool operator==(const WorkspaceGraphNode &) const = default;

private:
    QString m_id;
    QString m_title;
    QUrl m_url;
    qint64 m_linkCount = 0;
};

Q_DECLARE_METATYPE(WorkspaceGraphNode)
