#pragma once

#include "workspace/WorkspaceDocument.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The rows of a workspace list (Documents, Search results, Backlinks): one document each with the
// candidate text for its excerpt line. Rows are keyed by position, never by id (ids repeat). The
// excerpt line is cleaned only when a row is asked for, so a new list of 10,000 documents costs
// two shared-list assignments.
class WorkspaceDocumentListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { excerptRole = Qt::UserRole + 1, relativePathRole, urlRole };

    explicit WorkspaceDocumentListModel(QObject *parent = nullptr);

    // Without candidates every row offers its document's own excerpt.
    void setItems(QList<WorkspaceDocument> documents, QStringList candidates = {});
    const QList<WorkspaceDocument> &documents() const { return m_documents; }
    const WorkspaceDocument &document(int row) const { return m_documents.at(row); }
    // The excerpt line the row shows: the cleaned candidate, else the cleaned own excerpt.
    QString excerptLine(int row) const;

    // The text of an excerpt line: trimmed, empty when it is the title alone, without the title
    // and one space when it starts so (case-sensitive, not trimmed again).
    static QString cleanedExcerpt(const QString &text, const WorkspaceDocument &document);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<WorkspaceDocument> m_documents;
    QStringList m_candidates;
};
