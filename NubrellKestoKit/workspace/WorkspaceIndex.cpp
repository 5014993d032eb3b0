#include "workspace/WorkspaceIndex.h"

#include "foundation/BackgroundWork.h"
#include "foundation/FileReader.h"
#include "foundation/Utf8.h"
#include "workspace/SearchQuery.h"
#include "workspace/SnippetCache.h"
#include "workspace/WorkspaceByteSearch.h"
#include "workspace/WorkspaceCollation.h"
#include "workspace/WorkspaceFolderWalker.h"
#include "workspace/WorkspaceIndexError.h"
#include "workspace/WorkspaceLinks.h"
#include "workspace/WorkspacePatterns.h"
#include "workspace/WorkspaceText.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCollatorSortKey>
#include <QtConcurrent>

#include <algorithm>
#include <numeric>
#include <fcntl.h>
#include <unistd.h>

namespace {

using WorkspaceByteSearch::contains;
using WorkspaceByteSearch::find;
using WorkspaceByteSearch::occurrences;
using WorkspaceLinks::LinkTarget;

// Length of the newline-set character at `at` in UTF-8, or 0.
int newlineLength(QByteArrayView text, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    if (c >= 0x0A && c <= 0x0D)
        return 1;
    if (c == 0xC2 && at + 1 < text.size() && byte(at + 1) == 0x85)
        return 2;
    if (c == 0xE2 && at + 2 < text.size() && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9))
        return 3;
    return 0;
}

// Where each line starts: at 0 and after every newline-set character.
std::vector<quint32> lineStarts(QByteArrayView text) {
    std::vector<quint32> starts{0};
    for (qsizetype i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c > 0x0D && c != 0xC2 && c != 0xE2) { // starts no newline-set character
            ++i;
            continue;
        }
        const int length = newlineLength(text, i);
        i += std::max(length, 1);
        if (length > 0)
            starts.push_back(quint32(i));
    }
    return starts;
}

bool holdsNewline(const QString &term) {
    return std::any_of(term.cbegin(), term.cend(), [](QChar c) { return WorkspacePatterns::isNewline(c.unicode()); });
}

} // namespace

// Everything about one file that needs no other file, made on a worker thread.
struct WorkspaceIndex::ScannedFile {
    bool indexed = false;
    IndexedDocument document;
    std::optional<QCollatorSortKey> pathKey; // QCollatorSortKey has no empty state
    std::optional<QCollatorSortKey> titleKey;
    QList<LinkTarget> targets;
    QStringList linkKeys;             // the document's own
    QList<QStringList> candidateKeys; // per target
    QString localPath;                // of the document's URL, the key of m_documentByPath
};

WorkspaceIndex::ScannedFile WorkspaceIndex::scanFile(const QString &path, const std::optional<QDateTime> &modifiedAt,
                                                     const QString &rootPath, int rootFd, const CancellationToken &token) {
    ScannedFile scanned;
    if (token.isCancelled())
        return scanned;
    const QString relativePath = WorkspaceText::relativePath(path, rootPath);
    QByteArray bytes;
    try {
        // Regular files only and non-blocking, with the size checked before anything is read,
        // and never through a symbolic link: the walk saw none, but a file may be swapped for
        // one before it is read.
        bytes = Platform::FileReader::readBytesBeneath(rootFd, relativePath, maximumFileSize);
    } catch (const CorvaneError &) {
        return scanned;
    }
    const std::optional<QString> text = Platform::decodeUtf8Strict(bytes);
    if (!text)
        return scanned;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3); // the decoder drops a byte-order mark; keep both texts alike

    const QString fallback = WorkspaceText::deletingPathExtension(WorkspaceText::lastPathComponent(path));
    const WorkspaceDocument document(relativePath.toLower(), QUrl::fromLocalFile(path),
                                     WorkspaceText::title(*text, fallback), relativePath,
                                     WorkspaceText::excerpt(*text, 220), WorkspaceText::tags(*text), modifiedAt);
    IndexedDocument &indexed = scanned.document;
    indexed.publicDocument = document;
    scanned.localPath = document.url().toLocalFile();
    indexed.normalizedContent = WorkspaceText::normalizeUtf8(bytes);
    indexed.content = std::move(bytes);
    indexed.contentLineStarts = lineStarts(indexed.content);
    indexed.normalizedLineStarts = lineStarts(indexed.normalizedContent);
    indexed.snippets = std::make_shared<SnippetCache>(indexed.contentLineStarts.size());
    indexed.normalizedTitle = WorkspaceText::normalize(document.title()).toUtf8();
    indexed.normalizedPath = WorkspaceText::normalize(relativePath).toUtf8();
    for (const QString &tag : document.tags())
        indexed.normalizedTags.append(WorkspaceText::normalize(tag).toUtf8());
    scanned.pathKey.emplace(WorkspaceCollation::sortKey(relativePath));
    scanned.titleKey.emplace(WorkspaceCollation::sortKey(document.title()));
    scanned.targets = WorkspaceLinks::outgoingTargets(*text);
    scanned.linkKeys = WorkspaceLinks::documentKeys(document);
    for (const LinkTarget &target : scanned.targets)
        scanned.candidateKeys.append(WorkspaceLinks::candidateKeys(relativePath, target));
    scanned.indexed = true;
    return scanned;
}

WorkspaceIndex::WorkspaceIndex(const QUrl &rootURL, const CancellationToken &token) {
    if (!rootURL.isLocalFile())
        throw WorkspaceIndexError(WorkspaceIndexError::Kind::invalidDirectory);
    const QString rootPath = QDir::cleanPath(QFileInfo(rootURL.toLocalFile()).absoluteFilePath());
    const QFileInfo rootInfo(rootPath);
    if (!rootInfo.exists() || !rootInfo.isDir())
        throw WorkspaceIndexError(WorkspaceIndexError::Kind::invalidDirectory);
    m_rootURL = QUrl::fromLocalFile(rootPath);

    const WorkspaceFolderWalker::Listing listing = WorkspaceFolderWalker::walk(rootPath, token);
    // Files are opened below the root's descriptor, so no component of their paths is looked up
    // again through a link.
    const int rootFd = ::open(QFile::encodeName(rootPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        throw WorkspaceIndexError(WorkspaceIndexError::Kind::unreadableDirectory);
    // Each file is scanned into its own slot, so no result is copied or gathered under a lock.
    // blockingMapped, not blockingMap: it works in the calling thread too, so a build on the
    // pool's only thread never waits for files that no thread is left to scan.
    std::vector<ScannedFile> scanned(size_t(listing.files.size()));
    std::vector<qsizetype> fileIndices(scanned.size());
    std::iota(fileIndices.begin(), fileIndices.end(), qsizetype(0));
    try {
        QtConcurrent::blockingMapped<QList<bool>>(fileIndices, [&](qsizetype i) {
            const WorkspaceFolderWalker::File &file = listing.files[i];
            scanned[size_t(i)] = scanFile(file.path, file.modifiedAt, rootPath, rootFd, token);
            return true;
        });
    } catch (...) {
        ::close(rootFd);
        throw;
    }
    ::close(rootFd);
    m_directories = listing.directories;
    token.checkCancelled();
    std::erase_if(scanned, [](const ScannedFile &file) { return !file.indexed; });

    // Document order: relative paths in file-list order, stable over the walk order.
    std::vector<QCollatorSortKey> pathKeys, titleKeys;
    pathKeys.reserve(scanned.size());
    titleKeys.reserve(scanned.size());
    for (const auto &file : scanned) {
        pathKeys.push_back(*file.pathKey);
        titleKeys.push_back(*file.titleKey);
    }
    // The document order and the title ranks side by side: a rank counts the titles before it,
    // so it does not depend on the order the titles are ranked in. blockingMapped works in the
    // calling thread too, so it never waits on a busy one-thread pool.
    std::vector<qsizetype> order;
    std::vector<int> scannedTitleRanks;
    QtConcurrent::blockingMapped<QList<bool>>(QList<int>{0, 1}, [&](int task) {
        if (task == 0)
            order = WorkspaceCollation::stableOrder(pathKeys);
        else
            scannedTitleRanks = WorkspaceCollation::ranks(titleKeys);
        return true;
    });
    QList<WorkspaceDocument> documents;
    QList<QList<LinkTarget>> targets;
    QList<QList<QStringList>> candidateKeys;
    QList<QStringList> documentKeys;
    documents.reserve(scanned.size());
    targets.reserve(scanned.size());
    candidateKeys.reserve(scanned.size());
    documentKeys.reserve(scanned.size());
    m_documents.reserve(scanned.size());
    std::vector<QString> localPaths;
    localPaths.reserve(scanned.size());
    for (qsizetype i : order) {
        ScannedFile &file = scanned[size_t(i)];
        documents.append(file.document.publicDocument);
        file.document.titleRank = scannedTitleRanks[size_t(i)];
        localPaths.push_back(std::move(file.localPath));
        targets.append(std::move(file.targets));
        candidateKeys.append(std::move(file.candidateKeys));
        documentKeys.append(std::move(file.linkKeys));
        m_documents.append(std::move(file.document));
    }
    scanned.clear();
    m_documentByPath.reserve(m_documents.size());
    for (qsizetype i = 0; i < m_documents.size(); ++i)
        m_documentByPath.emplace(localPaths[size_t(i)], i); // clean already; the first keeps it

    m_firstWithSameID = WorkspaceLinks::firstWithSameID(documents);
    const auto keys = WorkspaceLinks::unambiguousLinkKeys(documentKeys, m_firstWithSameID);
    m_links = WorkspaceLinks::references(documents, targets, candidateKeys, keys, m_firstWithSameID);
    m_referencesByTarget.resize(documents.size());
    for (qsizetype i = 0; i < m_links.size(); ++i)
        m_referencesByTarget[m_links[i].targetIndex].append(i);
    WorkspaceGraph graph = WorkspaceLinks::graph(documents, m_links, m_firstWithSameID);
    m_snapshot = WorkspaceSnapshot(m_rootURL, std::move(documents), std::move(graph), QDateTime::currentDateTimeUtc());
}

QCoro::Task<std::shared_ptr<const WorkspaceIndex>> WorkspaceIndex::build(QUrl rootURL, CancellationToken token) {
    auto building = runInBackground([rootURL, token] { return std::make_shared<const WorkspaceIndex>(rootURL, token); });
    co_return co_await std::move(building);
}

struct WorkspaceIndex::PreparedQuery {
    SearchQuery query;
    QList<QByteArray> terms; // UTF-8 of query.allTerms(): content, title, tag, path
    std::vector<bool> fitsInLine; // a term holding a newline lies in no single line
    qsizetype titleStart = 0, tagStart = 0, pathStart = 0;
};

struct WorkspaceIndex::Hit {
    double score = 0;
    int titleRank = 0;
    qsizetype document = 0;
    QString snippet;
};

QList<WorkspaceSearchResult> WorkspaceIndex::search(const QString &text) const {
    PreparedQuery prepared{SearchQuery::parse(text), {}, {}};
    const SearchQuery &query = prepared.query;
    if (query.isEmpty())
        return {};
    for (const QString &term : query.allTerms()) {
        prepared.terms.append(term.toUtf8());
        prepared.fitsInLine.push_back(!holdsNewline(term));
    }
    prepared.titleStart = query.contentTerms().size();
    prepared.tagStart = prepared.titleStart + query.titleTerms().size();
    prepared.pathStart = prepared.tagStart + query.tagTerms().size();

    // Runs of documents are searched in parallel, each making its results and their sort keys,
    // so the only serial work left is sorting the small keys and moving the results into place.
    struct Ranked {
        double score;
        int titleRank;
        qsizetype position; // in document order: ties keep it, as a stable sort would
    };
    struct Run {
        qsizetype first = 0, end = 0;
        std::vector<WorkspaceSearchResult> results;
        std::vector<Ranked> keys;
    };
    constexpr qsizetype runLength = 128; // small enough to spread unevenly costly runs over the threads
    std::vector<Run> runs;
    runs.reserve(size_t((m_documents.size() + runLength - 1) / runLength));
    for (qsizetype first = 0; first < m_documents.size(); first += runLength)
        runs.push_back(Run{first, std::min(first + runLength, m_documents.size()), {}, {}});
    const auto searchRun = [&](Run &run) {
        for (qsizetype i = run.first; i < run.end; ++i) {
            if (auto hit = searchResult(i, prepared)) {
                if (run.results.empty()) { // a run that hits once mostly hits often
                    run.results.reserve(size_t(run.end - i));
                    run.keys.reserve(size_t(run.end - i));
                }
                run.keys.push_back(Ranked{hit->score, hit->titleRank, 0});
                run.results.emplace_back(m_documents[i].publicDocument, std::move(hit->snippet), hit->score);
            }
        }
    };
    if (runs.size() <= 1) {
        for (Run &run : runs)
            searchRun(run);
    } else {
        QtConcurrent::blockingMap(runs, searchRun);
    }

    std::vector<Ranked> keys;
    std::vector<WorkspaceSearchResult *> found;
    for (Run &run : runs) {
        for (size_t i = 0; i < run.keys.size(); ++i) {
            keys.push_back(run.keys[i]);
            keys.back().position = qsizetype(found.size());
            found.push_back(&run.results[i]);
        }
    }
    // Score first, then title; the position makes every key distinct, so any sort is stable.
    std::sort(keys.begin(), keys.end(), [](const Ranked &a, const Ranked &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.titleRank != b.titleRank)
            return a.titleRank < b.titleRank;
        return a.position < b.position;
    });
    QList<WorkspaceSearchResult> results;
    results.reserve(qsizetype(keys.size()));
    for (const Ranked &key : keys)
        results.append(std::move(*found[size_t(key.position)]));
    return results;
}

std::optional<WorkspaceIndex::Hit> WorkspaceIndex::searchResult(qsizetype documentIndex,
                                                                const PreparedQuery &prepared) const {
    const IndexedDocument &document = m_documents[documentIndex];
    const QList<QByteArray> &terms = prepared.terms;
    const auto anyTag = [&](const auto &test) {
        return std::any_of(document.normalizedTags.cbegin(), document.normalizedTags.cend(), test);
    };

    // The cheap filters first, the text last.
    for (qsizetype i = prepared.titleStart; i < prepared.tagStart; ++i) {
        if (!contains(document.normalizedTitle, terms[i]))
            return std::nullopt;
    }
    for (qsizetype i = prepared.pathStart; i < terms.size(); ++i) {
        if (!contains(document.normalizedPath, terms[i]))
            return std::nullopt;
    }
    for (qsizetype i = prepared.tagStart; i < prepared.pathStart; ++i) {
        if (!anyTag([&](const QByteArray &tag) { return contains(tag, terms[i]); }))
            return std::nullopt;
    }
    double score = 0;
    qsizetype earliest = -1; // of any term in the normalized text, for the snippet
    for (qsizetype i = 0; i < prepared.titleStart; ++i) {
        const QByteArray &term = terms[i];
        qsizetype first = -1;
        const int count = occurrences(document.normalizedContent, term, 6, &first);
        if (count == 0)
            return std::nullopt;
        if (prepared.fitsInLine[i] && (earliest < 0 || first < earliest))
            earliest = first;
        if (document.normalizedTitle == term)
            score += 16;
        else if (contains(document.normalizedTitle, term))
            score += 9;
        if (anyTag([&](const QByteArray &tag) { return tag == term; }))
            score += 7;
        if (contains(document.normalizedPath, term))
            score += 4;
        score += count;
    }
    const auto filterTerms = terms.size() - prepared.titleStart;
    score += 12.0 * double(prepared.tagStart - prepared.titleStart) + 9.0 * double(prepared.pathStart - prepared.tagStart) +
             5.0 * double(terms.size() - prepared.pathStart);
    if (filterTerms > 0) {
        // Filter terms count for the snippet too, wherever they occur in the text.
        const QByteArrayView content = document.normalizedContent;
        for (qsizetype i = prepared.titleStart; i < terms.size(); ++i) {
            if (!prepared.fitsInLine[i])
                continue;
            const QByteArrayView scope =
                earliest < 0 ? content : content.first(std::min(content.size(), earliest + terms[i].size()));
            const qsizetype at = find(scope, terms[i]);
            if (at >= 0 && (earliest < 0 || at < earliest))
                earliest = at;
        }
    }
    return Hit{score, document.titleRank, documentIndex, snippet(document, earliest)};
}

QString WorkspaceIndex::snippet(const IndexedDocument &document, qsizetype earliest) {
    // The first line that holds a term is the line of the earliest occurrence of any term in the
    // normalized text, since folding keeps every newline character and folds each line alone.
    qsizetype line = 0;
    if (earliest >= 0) {
        const auto &starts = document.normalizedLineStarts;
        line = (std::upper_bound(starts.begin(), starts.end(), quint32(earliest)) - starts.begin()) - 1;
    }
    return document.snippets->get(size_t(line), [&] {
        const QByteArrayView content = document.content;
        const auto &starts = document.contentLineStarts;
        const qsizetype start = starts[line];
        qsizetype end = content.size();
        if (line + 1 < qsizetype(starts.size())) {
            end = starts[line + 1];
            const auto last = static_cast<unsigned char>(content[end - 1]);
            end -= last < 0x80 ? 1 : last == 0x85 ? 2 : 3; // LF and the like, NEL, LS or PS
        }
        const QByteArrayView text = content.sliced(start, end - start);
        if (auto plain = WorkspaceText::plainExcerpt(text, 240))
            return *std::move(plain);
        const auto raw = Platform::decodeUtf8Piece(text);
        return WorkspaceText::excerpt(raw.value_or(QString()), 240);
    });
}

QList<WorkspaceReference> WorkspaceIndex::backlinks(const QUrl &documentURL) const {
    if (!documentURL.isLocalFile())
        return {};
    const auto document = m_documentByPath.constFind(QDir::cleanPath(documentURL.toLocalFile()));
    if (document == m_documentByPath.cend())
        return {};
    QList<qsizetype> found = m_referencesByTarget[m_firstWithSameID[document.value()]];
    std::stable_sort(found.begin(), found.end(), [&](qsizetype a, qsizetype b) {
        return m_documents[m_links[a].sourceIndex].titleRank < m_documents[m_links[b].sourceIndex].titleRank;
    });
    QList<WorkspaceReference> references;
    references.reserve(found.size());
    for (qsizetype r : found)
        references.append(WorkspaceLinks::reference(m_snapshot.documents(), m_links[r]));
    return references;
}
