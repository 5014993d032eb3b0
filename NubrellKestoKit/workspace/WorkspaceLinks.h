#pragma once

#include "workspace/WorkspaceDocument.h"
#include "workspace/WorkspaceGraph.h"
#include "workspace/WorkspaceReference.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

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

// The keys a document is reachable by: of its id, of its relative path without extension, of
// that path's last component, and of its title.
QStringList documentKeys(const WorkspaceDocument &document);

// The keys to look a link up by, in the order they are tried: the link's base (its value up to
// "#") below the source's folder, then the base alone.
QStringList candidateKeys(const QString &sourceRelativePath, const LinkTarget &target);

// Keys that name exactly one document id, each mapped to the first document with that id, split
// over shards by the key's hash so that the shards are filled in parallel.
struct LinkKeys {
    std::vector<QHash<QString, qsizetype>> shards;
    // The document a key names, or -1.
    qsizetype find(const QString &key) const;
};

// keys[i] are documentKeys(documents[i]), documents in document order; firstWithID as below.
LinkKeys unambiguousLinkKeys(const QList<QStringList> &keys, const std::vector<qsizetype> &firstWithID);

// For each document, the position of the first document with its id (ids repeat).
std::vector<qsizetype> firstWithSameID(const QList<WorkspaceDocument> &documents);

// A resolved link: the positions of its source and of the first document with the target's id,
// in document order, and the link's position among the source's targets. The index keeps these
// and makes a WorkspaceReference only when one is asked for.
struct ResolvedLink {
    qsizetype sourceIndex = 0;
    qsizetype targetIndex = 0;
    QString id; // "<source id>-><target id>#<position among the source's targets>"
    QString context;
};

WorkspaceReference reference(const QList<WorkspaceDocument> &documents, const ResolvedLink &link);

// The references, in reference order. targets[i] are the outgoing targets of documents[i],
// candidates[i][n] the candidateKeys() of targets[i][n]. Keys are made while files are scanned,
// in parallel; this stage only looks them up, a slice of sources per task.
QList<ResolvedLink> references(const QList<WorkspaceDocument> &documents, const QList<QList<LinkTarget>> &targets,
                               const QList<QList<QStringList>> &candidates, const LinkKeys &keys,
                               const std::vector<qsizetype> &firstWithID);

WorkspaceGraph graph(const QList<WorkspaceDocument> &documents, const QList<ResolvedLink> &links,
                     const std::vector<qsizetype> &firstWithID);

} // namespace WorkspaceLinks
