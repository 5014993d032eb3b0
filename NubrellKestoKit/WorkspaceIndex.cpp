/*
 * Reads a folder of documents into memory and answers searches and backlink lookups from it. The
 * constructor walks the folder, scans the files in parallel, orders the indexed ones by path and
 * resolves their links into references and a graph; build() does this on a worker thread. search()
 * filters and scores the normalized bytes and takes its snippets from the original ones, while
 * backlinks() goes from a URL through the path map to the stored references. Documents are known
 * by their position in m_documents throughout, so that order must not change after construction.
 */
#include "WorkspaceIndex.h"

#include "FileReader.h"
#include "SearchQuery.h"
#include "Utf8.h"
#include "WorkspaceCollation.h"
#include "WorkspaceFolderWalker.h"
#include "WorkspaceIndexError.h"
#include "WorkspaceLinks.h"
#include "WorkspacePatterns.h"
#include "WorkspaceText.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>

namespace {

using WorkspaceLinks::LinkTarget;

// Byte search with glibc's memmem: several times faster than QByteArrayView::indexOf here.
qsizetype find(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0) {
    // Without this check a start past the end would turn into a huge unsigned size below.
    if (from > haystack.size())
        return -1;
    const void *hit = ::memmem(haystack.data() + from, size_t(haystack.size() - from), needle.data(),
                               size_t(needle.size()));
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
}

bool contains(QByteArrayView haystack, QByteArrayView needle) { return find(haystack, needle) >= 0; }

// Non-overlapping occurrences, counted no further than `cap`.
int occurrences(QByteArrayView haystack, QByteArrayView needle, int cap) {
    int count = 0;
    // The search resumes after the whole match, so "aa" counts twice in "aaaa".
    for (qsizetype at = find(haystack, needle); at >= 0 && count < cap; at = find(haystack, needle, at + needle.size()))
        ++count;
    return count;
}

// Length of the newline-set character at `at` in UTF-8, or 0.
int newlineLength(QByteArrayView text, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    // Line feed, vertical tab, form feed and carriage return. A CR LF pair counts as two newlines,
    // in the normalized and the original text alike.
    if (c >= 0x0A && c <= 0x0D)
        return 1;
    // U+0085, the next-line character.
    if (c == 0xC2 && at + 1 < text.size() && byte(at + 1) == 0x85)
        return 2;
    // U+2028 and U+2029, the line and paragraph separators.
    if (c == 0xE2 && at + 2 < text.size() && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9))
        return 3;
    return 0;
}

bool holdsNewline(const QString &term) {
    return std::any_of(term.cbegin(), term.cend(), [](QChar c) { return WorkspacePatterns::isNewline(c.unicode()); });
}

// What a worker brings back for one file. The constructor drops the entry if indexed is still
// false: the scan was cancelled, or the file could not be read or decoded.
struct ScannedFile {
    bool indexed = false;
    WorkspaceDocument document;
    QByteArray content;
    QByteArray normalizedContent;
    QList<LinkTarget> targets;
};

// Runs on pool threads, several at a time. A CorvaneError while reading becomes an unindexed
// result, so one unreadable file does not end the whole build.
ScannedFile scanFile(const WorkspaceFolderWalker::File &file, const QString &rootPath, const CancellationToken &token) {
    ScannedFile scanned;
    if (token.isCancelled())
        return scanned;
    QByteArray bytes;
    try {
        // Regular files only and non-blocking, with the size checked before anything is read.
        bytes = Platform::FileReader::readBytes(file.path, WorkspaceIndex::maximumFileSize);
    } catch (const CorvaneError &) {
        return scanned;
    }
    const std::optional<QString> text = Platform::decodeUtf8Strict(bytes);
    if (!text)
        return scanned;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3); // the decoder drops a byte-order mark; keep both texts alike

    const QString relativePath = WorkspaceText::relativePath(file.path, rootPath);
    const QString fallback = WorkspaceText::deletingPathExtension(WorkspaceText::lastPathComponent(file.path));
    scanned.document = WorkspaceDocument(relativePath.toLower(), QUrl::fromLocalFile(file.path),
                                         WorkspaceText::title(*text, fallback), relativePath,
                                         WorkspaceText::excerpt(*text, 220), WorkspaceText::tags(*text),
                                         file.modifiedAt);
    // Must come before the move below, which empties bytes.
    scanned.normalizedContent = WorkspaceText::normalizeUtf8(bytes);
    scanned.content = std::move(bytes);
    scanned.targets = WorkspaceLinks::outgoingTargets(*text);
    scanned.indexed = true;
    return scanned;
}

} // namespace

// Does all its work before it returns, so a constructed index is complete. Throws for a URL that
// does not name an existing local folder.
WorkspaceIndex::WorkspaceIndex(const QUrl &rootURL, const CancellationToken &token) {
    if (!rootURL.isLocalFile())
        throw WorkspaceIndexError(WorkspaceIndexError::Kind::invalidDirectory);
    // Made absolute and clean once, since the walk, the relative paths and the root URL all start
    // from it.
    const QString rootPath = QDir::cleanPath(QFileInfo(rootURL.toLocalFile()).absoluteFilePath());
    const QFileInfo rootInfo(rootPath);
    if (!rootInfo.exists() || !rootInfo.isDir())
        throw WorkspaceIndexError(WorkspaceIndexError::Kind::invalidDirectory);
    m_rootURL = QUrl::fromLocalFile(rootPath);

    const WorkspaceFolderWalker::Listing listing = WorkspaceFolderWalker::walk(rootPath, token);
    // The results keep the order of the listing, whichever thread finishes first. The call blocks,
    // so the captured references stay valid.
    QList<ScannedFile> scanned = QtConcurrent::blockingMapped<QList<ScannedFile>>(
        listing.files, [&](const WorkspaceFolderWalker::File &file) { return scanFile(file, rootPath, token); });
    // Comes before the removal: files skipped by a cancelled scan would otherwise just vanish and
    // leave what looks like a smaller folder.
    token.checkCancelled();
    scanned.removeIf([](const ScannedFile &file) { return !file.indexed; });

    // Document order: relative paths in file-list order, stable over the walk order.
    QStringList paths;
    paths.reserve(scanned.size());
    for (const auto &file : scanned)
        paths.append(file.document.relativePath());
    const auto order = WorkspaceCollation::stableOrder(paths);

    QList<WorkspaceDocument> documents;
    QList<QList<LinkTarget>> targets;
    QStringList titles;
    documents.reserve(scanned.size());
    targets.reserve(scanned.size());
    m_documents.reserve(scanned.size());
    // Each i is a position in scanned. The loop fills m_documents, documents, titles and targets
    // in step, so that one index means the same document in all four.
    for (qsizetype i : order) {
        ScannedFile &file = scanned[i];
        IndexedDocument indexed;
        indexed.publicDocument = file.document;
        indexed.content = std::move(file.content);
        indexed.normalizedContent = std::move(file.normalizedContent);
        // Folded and encoded once here, so that a search only has to compare bytes.
        indexed.normalizedTitle = WorkspaceText::normalize(file.document.title()).toUtf8();
        indexed.normalizedPath = WorkspaceText::normalize(file.document.relativePath()).toUtf8();
        for (const QString &tag : file.document.tags())
            indexed.normalizedTags.append(WorkspaceText::normalize(tag).toUtf8());
        m_documents.append(std::move(indexed));
        documents.append(file.document);
        titles.append(file.document.title());
        targets.append(std::move(file.targets));
    }
    const auto titleRanks = WorkspaceCollation::ranks(titles);
    for (qsizetype i = 0; i < m_documents.size(); ++i) {
        m_documents[i].titleRank = titleRanks[i];
        m_documentByPath.emplace(QDir::cleanPath(documents[i].url().toLocalFile()), i); // the first keeps it
    }

    // A link resolves only through a key that belongs to a single id. With "a/plan.md" and
    // "b/plan.md" the key "plan" has two and is dropped, while "a/plan" still names one.
    const auto keys = WorkspaceLinks::unambiguousLinkKeys(documents);
    const auto links = WorkspaceLinks::references(documents, targets, keys);
    m_references.reserve(links.size());
    m_referenceSource.reserve(links.size());
    for (const auto &link : links) {
        // The size before the append is the position the new reference gets, so this line must
        // stay ahead of it. Filing is by target id, so documents that share an id share their
        // backlinks.
        m_referencesByTarget[link.reference.target().id()].append(m_references.size());
        m_references.append(link.reference);
        m_referenceSource.push_back(link.sourceIndex);
    }
    // Needs documents intact, so it is built before the list is moved into the snapshot.
    WorkspaceGraph graph = WorkspaceLinks::graph(documents, links);
    m_snapshot = WorkspaceSnapshot(m_rootURL, std::move(documents), std::move(graph), QDateTime::currentDateTimeUtc());
}

// Takes its arguments by value so that the coroutine frame owns them while it is suspended. The
// index is handed out as const, since callers may share it.
QCoro::Task<std::shared_ptr<const WorkspaceIndex>> WorkspaceIndex::build(QUrl rootURL, CancellationToken token) {
    struct Outcome {
        std::shared_ptr<const WorkspaceIndex> index;
        std::exception_ptr error;
    };
    // The error travels back as a value: QtConcurrent carries only QException across threads.
    const Outcome outcome = co_await QtConcurrent::run([rootURL, token]() {
        Outcome o;
        try {
            o.index = std::make_shared<const WorkspaceIndex>(rootURL, token);
        } catch (...) {
            o.error = std::current_exception();
        }
        return o;
    });
    // Raised again in the coroutine, so the awaiting code sees the exception the constructor
    // threw.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.index;
}

// Goes through all documents and keeps those that meet every term, best score first. An empty
// query finds nothing rather than everything.
QList<WorkspaceSearchResult> WorkspaceIndex::search(const QString &text) const {
    const SearchQuery query = SearchQuery::parse(text);
    if (query.isEmpty())
        return {};
    // Keeps the order of query.allTerms(), because searchResult() tells the kinds of terms apart
    // by position alone.
    QList<QByteArray> utf8Terms;
    for (const QString &term : query.allTerms())
        utf8Terms.append(term.toUtf8());

    struct Ranked {
        WorkspaceSearchResult result;
        int titleRank;
    };
    std::vector<Ranked> ranked;
    for (const IndexedDocument &document : m_documents) {
        if (auto result = searchResult(document, query, utf8Terms))
            ranked.push_back({std::move(*result), document.titleRank});
    }
    // Equal scores fall back to title order; being stable, the sort leaves equal titles in path
    // order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.result.score() != b.result.score())
            return a.result.score() > b.result.score();
        return a.titleRank < b.titleRank;
    });
    QList<WorkspaceSearchResult> results;
    results.reserve(qsizetype(ranked.size()));
    for (auto &r : ranked)
        results.append(std::move(r.result));
    return results;
}

// Gives up at the first term that fails. With two content terms and one each for title, tag and
// path, positions 0 and 1 are content, 2 is the title, 3 the tag and 4 the path.
std::optional<WorkspaceSearchResult> WorkspaceIndex::searchResult(const IndexedDocument &document,
                                                                  const SearchQuery &query,
                                                                  const QList<QByteArray> &terms) const {
    // `terms` holds the UTF-8 of query.allTerms(): content, title, tag, path.
    const qsizetype contentCount = query.contentTerms().size();
    const qsizetype titleCount = query.titleTerms().size();
    const qsizetype tagCount = query.tagTerms().size();
    const qsizetype pathCount = query.pathTerms().size();
    const auto anyTag = [&](const auto &test) {
        return std::any_of(document.normalizedTags.cbegin(), document.normalizedTags.cend(), test);
    };

    // The cheap filters first, the text last.
    for (qsizetype i = contentCount; i < contentCount + titleCount; ++i) {
        if (!contains(document.normalizedTitle, terms[i]))
            return std::nullopt;
    }
    for (qsizetype i = contentCount + titleCount + tagCount; i < terms.size(); ++i) {
        if (!contains(document.normalizedPath, terms[i]))
            return std::nullopt;
    }
    for (qsizetype i = contentCount + titleCount; i < contentCount + titleCount + tagCount; ++i) {
        // One tag has to contain the term, but different terms may be met by different tags.
        if (!anyTag([&](const QByteArray &tag) { return contains(tag, terms[i]); }))
            return std::nullopt;
    }
    double score = 0;
    for (qsizetype i = 0; i < contentCount; ++i) {
        const QByteArray &term = terms[i];
        // A content term must occur in the text itself; a hit in the title or a tag alone does not
        // keep the document. The cap limits what repetition adds to the score to 6.
        const int count = occurrences(document.normalizedContent, term, 6);
        if (count == 0)
            return std::nullopt;
        // A term that equals the title and a tag, lies in the path and occurs three times in the
        // text adds 16 + 7 + 4 + 3 = 30.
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
    // These terms have all matched by now, so they add fixed amounts. A query made of them alone
    // scores every hit the same and leaves the order to the titles.
    score += 12.0 * double(titleCount) + 9.0 * double(tagCount) + 5.0 * double(pathCount);
    return WorkspaceSearchResult(document.publicDocument, snippet(document, query.allTerms(), terms), score);
}

// Finds the line's number in the normalized text and then reads the line with that number from the
// original. Byte offsets cannot be carried over, since folding may change the length of the text.
QString WorkspaceIndex::snippet(const IndexedDocument &document, const QStringList &terms,
                                const QList<QByteArray> &utf8Terms) {
    // The first line that holds a term is the line of the earliest occurrence of any term in the
    // normalized text, since folding keeps every newline character and folds each line alone.
    // A term holding a newline lies in no single line.
    const QByteArrayView normalized = document.normalizedContent;
    qsizetype earliest = -1;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        if (holdsNewline(terms[i]))
            continue;
        // Only a hit before the current one matters. With earliest at 100 and a term of 5 bytes
        // the scope is 105 bytes, so the search never runs past a start at 100.
        const QByteArrayView scope = earliest < 0 ? normalized : normalized.first(std::min(normalized.size(), earliest + utf8Terms[i].size()));
        const qsizetype at = find(scope, utf8Terms[i]);
        if (at >= 0 && (earliest < 0 || at < earliest))
            earliest = at;
    }
    // If no term was found, earliest is still -1, the loop does not run and the snippet is the
    // first line.
    qsizetype line = 0;
    for (qsizetype i = 0; i < earliest;) {
        const int length = newlineLength(normalized, i);
        line += length > 0;
        // Moving byte by byte through other characters is sound, because none of the bytes that
        // start a newline can be a continuation byte in UTF-8.
        i += std::max(length, 1);
    }
    const QByteArrayView content = document.content;
    qsizetype start = 0;
    for (qsizetype i = 0; line > 0 && i < content.size();) {
        const int length = newlineLength(content, i);
        i += std::max(length, 1);
        if (length > 0 && --line == 0)
            start = i;
    }
    qsizetype end = start;
    while (end < content.size() && newlineLength(content, end) == 0)
        ++end;
    // Both ends lie at a newline or at an end of the text, so the piece never splits a character.
    const auto raw = WorkspaceText::decodeUtf8Piece(content.sliced(start, end - start));
    return WorkspaceText::excerpt(raw.value_or(QString()), 240);
}

// A URL that is not local or not in the index gives an empty list.
QList<WorkspaceReference> WorkspaceIndex::backlinks(const QUrl &documentURL) const {
    if (!documentURL.isLocalFile())
        return {};
    // Cleaned as the keys were in the constructor, so "/w/./a.md" finds "/w/a.md".
    const auto document = m_documentByPath.constFind(QDir::cleanPath(documentURL.toLocalFile()));
    if (document == m_documentByPath.cend())
        return {};
    // A local copy of the positions, so sorting it leaves the const index as it is.
    QList<qsizetype> found = m_referencesByTarget.value(m_documents[document.value()].publicDocument.id());
    // Sorted by the title of the linking document. Several links from one document keep the order
    // in which they were resolved.
    std::stable_sort(found.begin(), found.end(), [&](qsizetype a, qsizetype b) {
        return m_documents[m_referenceSource[a]].titleRank < m_documents[m_referenceSource[b]].titleRank;
    });
    QList<WorkspaceReference> references;
    references.reserve(found.size());
    for (qsizetype r : found)
        references.append(m_references[r]);
    return references;
}
