/*
 * Carries a document with its snippet and score as one value, fixed at construction and changed
 * afterwards only by assigning or moving the whole object.
 */
#pragma once

#include "workspace/WorkspaceDocument.h"

// One hit of a workspace search. Its id is always its document's id.
class WorkspaceSearchResult {
public:
    WorkspaceSearchResult() = default;
    WorkspaceSearchResult(WorkspaceDocument document, QString snippet, double score)
        : m_document(std::move(document)), m_snippet(std::move(snippet)), m_score(score) {}

    const QString &id() const { return m_document.id(); }
    const WorkspaceDocument &document() const { return m_document; }
    const QString &snippet() const { return m_snippet; }
    double score() const { return m_score; }

    // Scores compare as exact doubles, so hits on the same document with scores 1.0 and 1.5 are
    // unequal.
    bool operator==(const WorkspaceSearchResult &) const = default;

private:
    WorkspaceDocument m_document;
    QString m_snippet;
    double m_score = 0;
};

Q_DECLARE_METATYPE(WorkspaceSearchResult)
