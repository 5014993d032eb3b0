#pragma once

#include "WorkspaceDocument.h"
#include "WorkspaceGraph.h"
#include "WorkspaceReference.h"

#include <QHash>
#include <QList>
#include <QString>

// The link stage of the workspace index: targets written in a text, link keys, resolution to
// documents, and the graph.
namespace WorkspaceLinks {

// One link written in a document.
struct LinkTarget {
    QString value;   // as written, percent-decoded when that is possible
    QString context; // excerpt of the line(s) holding the link, limit 180
    bool operator==(const LinkTarget &) const = default;
};

// Wikilinks first (target trimmed, without section or label), then Markdown links to Markdown
// files (destination with its fragment), each in text order.
QList<LinkTarget> outgoingTargets(const QString &text);

// "Projects/Plan Q3.md" → "projects/plan-q3".
QString linkKey(const QString &text);

// Keys that name exactly one document id, mapped to it. Documents in document order.
QHash<QString, QString> unambiguousLinkKeys(const QList<WorkspaceDocument> &documents);

// A resolved link: its reference, and the positions of its two documents in document order.
struct ResolvedLink {
    WorkspaceReference reference;
    qsizetype sourceIndex = 0;
    qsizetype targetIndex = 0;
};

// The references, in reference order. targets[i] are the outgoing targets of documents[i].
QList<ResolvedLink> references(const QList<WorkspaceDocument> &documents,
                               const QList<QList<LinkTarget>> &targets,
                               const QHash<QString, QString> &keys);

WorkspaceGraph graph(const QList<WorkspaceDocument> &documents, const QList<ResolvedLink> &links);

} // namespace WorkspaceLinks
