#pragma once

#include "foundation/CancellationToken.h"
#include "workspace/WorkspaceLinks.h"
#include "workspace/WorkspaceReference.h"
#include "workspace/WorkspaceSearchResult.h"
#include "workspace/WorkspaceSnapshot.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

class SearchQuery;
class SnippetCache;

// The index of one workspace folder: its Markdown documents with titles, excerpts, tags and
// text, the links between them, the graph and the snapshot the window shows. Immutable once
// built; search and backlinks read only memory.
class WorkspaceIndex {
public:
    // Files larger than this are left out; a file of exactly this size is indexed.
    static constexpr qint64 maximumFileSize = 8'388'608;

    // Builds the index, reading and preparing files on the global thread pool. Throws
    // WorkspaceIndexError when the root is not a readable directory, CancellationError when the
    // token is cancelled; every failure below the root leaves out the item concerned.
    explicit WorkspaceIndex(const QUrl &rootURL, const CancellationToken &token = CancellationToken());

    // Builds on a worker thread and resumes on the caller's thread with the result or the error.
    static QCoro::Task<std::shared_ptr<const WorkspaceIndex>> build(QUrl rootURL,
                                                                    CancellationToken token = CancellationToken());

    const QUrl &rootURL() const { return m_rootURL; }
    const WorkspaceSnapshot &snapshot() const { return m_snapshot; }
    // The directories the walk went through, the root first, in walk order (packages included,
    // hidden ones and links not): what a watcher of this folder watches.
    const QStringList &directories() const { return m_directories; }

    // Best first: score, then title in file-list order, then document order.
    QList<WorkspaceSearchResult> search(const QString &query) const;
    // References to the document at the URL, by source title in file-list order, then link order.
    QList<WorkspaceReference> backlinks(const QUrl &documentURL) const;

private:
    // Texts are kept as UTF-8: half the memory of UTF-16 for notes, and on valid UTF-8 a byte
    // substring match is a character substring match.
    struct IndexedDocument {
        WorkspaceDocument publicDocument;
        QByteArray content;
        QByteArray normalizedContent;
        QByteArray normalizedTitle;
        QByteArray normalizedPath;
        QList<QByteArray> normalizedTags;
        // Where each line starts, in both texts: folding keeps every newline character, so line
        // n of one is line n of the other.
        std::vector<quint32> contentLineStarts;
        std::vector<quint32> normalizedLineStarts;
        int titleRank = 0; // position of the title in file-list order; equal titles share it
        // The snippet of each line, made the first time a search shows it: a search typed key
        // by key mostly shows the same lines again.
        std::shared_ptr<SnippetCache> snippets;
    };

    struct ScannedFile;
    static ScannedFile scanFile(const QString &path, const std::optional<QDateTime> &modifiedAt,
                                const QString &rootPath, int rootFd, const CancellationToken &token);

    struct PreparedQuery;
    struct Hit;
    std::optional<Hit> searchResult(qsizetype documentIndex, const PreparedQuery &query) const;
    // An excerpt of the line holding normalized position `earliest` (the first line when < 0).
    static QString snippet(const IndexedDocument &document, qsizetype earliest);

    QUrl m_rootURL;
    WorkspaceSnapshot m_snapshot;
    QStringList m_directories;
    QList<IndexedDocument> m_documents;
    QList<WorkspaceLinks::ResolvedLink> m_links; // the references, in reference order
    QHash<QString, qsizetype> m_documentByPath; // clean path → first document with it
    std::vector<qsizetype> m_firstWithSameID; // per document: the first document with its id
    std::vector<QList<qsizetype>> m_referencesByTarget; // per first document of an id: references, in order
};
