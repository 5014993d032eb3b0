#include "workspace/WorkspaceLinks.h"

#include "foundation/PercentDecoding.h"
#include "workspace/WorkspacePatterns.h"
#include "workspace/WorkspaceText.h"

#include <QSet>
#include <QtConcurrent>

#include <QStringBuilder>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace WorkspaceLinks {

namespace {

// Context of each match: the excerpt of the lines from the match's first character to its last,
// terminator included. Matches come in text order, so line starts are found by one forward
// scan, and matches on the same lines share one excerpt: a long line with many links is
// excerpted once, not once per link.
class ContextMaker {
public:
    explicit ContextMaker(const QString &text) : m_text(text) {}

    // `first` and `last` are the match's first and last characters.
    QString operator()(qsizetype first, qsizetype last) {
        if (first < m_scanned) { // a new pass from the beginning
            m_scanned = 0;
            m_lineStart = 0;
        }
        for (; m_scanned < first; ++m_scanned) {
            if (WorkspacePatterns::isNewline(m_text[m_scanned].unicode()))
                m_lineStart = m_scanned + 1;
        }
        // No newline lies in [m_endFrom, m_newlineAt), so a later `last` inside it shares it.
        if (!(m_endFrom >= 0 && last >= m_endFrom && last <= m_newlineAt)) {
            qsizetype i = last;
            while (i < m_text.size() && !WorkspacePatterns::isNewline(m_text[i].unicode()))
                ++i;
            m_endFrom = last;
            m_newlineAt = i;
        }
        const qsizetype lineEnd = m_newlineAt < m_text.size() ? m_newlineAt + 1 : m_text.size();
        if (m_lineStart != m_cachedStart || lineEnd != m_cachedEnd) {
            m_cachedStart = m_lineStart;
            m_cachedEnd = lineEnd;
            m_cached = WorkspaceText::excerpt(m_text.mid(m_lineStart, lineEnd - m_lineStart), 180);
        }
        return m_cached;
    }

private:
    const QString &m_text;
    qsizetype m_scanned = 0;
    qsizetype m_lineStart = 0;
    qsizetype m_endFrom = -1;
    qsizetype m_newlineAt = -1;
    qsizetype m_cachedStart = -1;
    qsizetype m_cachedEnd = -1;
    QString m_cached;
};

QString decodedOrRaw(const QString &text) {
    return Platform::percentDecoded(text).value_or(text);
}

} // namespace

QList<LinkTarget> outgoingTargets(const QString &text) {
    QList<LinkTarget> targets;
    if (!text.contains(u'['))
        return targets;
    ContextMaker context(text);
    for (const auto &m : WorkspacePatterns::wikilinks(text)) {
        // Trimmed as the renderer's wikilink resolver trims, so "[[ Plan ]]" names "Plan".
        const QString value = text.mid(m.groupStart, m.groupEnd - m.groupStart).trimmed();
        targets.append({decodedOrRaw(value), context(m.start, m.end - 1)});
    }
    for (const auto &m : WorkspacePatterns::markdownLinks(text)) {
        const QString value = text.mid(m.groupStart, m.groupEnd - m.groupStart);
        targets.append({decodedOrRaw(value), context(m.start, m.end - 1)});
    }
    return targets;
}

QString linkKey(const QString &text) {
    QString path = text;
    path.replace(u'\\', u'/');
    path = WorkspaceText::deletingPathExtension(WorkspaceText::standardizedPath(path));
    return WorkspaceText::normalize(path).replace(u' ', u'-');
}

QStringList documentKeys(const WorkspaceDocument &document) {
    const QString withoutExtension = WorkspaceText::deletingPathExtension(document.relativePath());
    return {linkKey(document.id()), linkKey(withoutExtension),
            linkKey(WorkspaceText::lastPathComponent(withoutExtension)), linkKey(document.title())};
}

QStringList candidateKeys(const QString &sourceRelativePath, const LinkTarget &target) {
    const qsizetype hash = target.value.indexOf(u'#');
    const QString base = hash < 0 ? target.value : target.value.left(hash);
    const QString folder = WorkspaceText::deletingLastPathComponent(sourceRelativePath);
    if (folder.isEmpty())
        return {linkKey(base)};
    return {linkKey(folder + u'/' + base), linkKey(base)};
}

namespace {

constexpr size_t shardCount = 16;

size_t shardOf(const QString &key) { return qHash(key, size_t(0)) % shardCount; }

} // namespace

qsizetype LinkKeys::find(const QString &key) const {
    if (shards.empty())
        return -1;
    const QHash<QString, qsizetype> &shard = shards[shardOf(key)];
    const auto it = shard.constFind(key);
    return it == shard.cend() ? -1 : it.value();
}

LinkKeys unambiguousLinkKeys(const QList<QStringList> &keys, const std::vector<qsizetype> &firstWithID) {
    // Each key is hashed once, into its shard's bucket of its slice of documents; a shard then
    // reads its buckets slice by slice, so it sees every document holding its keys, in order.
    using Bucket = std::vector<std::pair<const QString *, qsizetype>>;
    constexpr qsizetype slice = 512;
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < keys.size(); at += slice)
        starts.push_back(at);
    // blockingMapped works in the calling thread too, so it never waits on a busy one-thread pool.
    const auto buckets = QtConcurrent::blockingMapped<QList<std::vector<Bucket>>>(starts, [&](qsizetype first) {
        std::vector<Bucket> bucket(shardCount);
        for (qsizetype i = first; i < std::min(first + slice, keys.size()); ++i) {
            for (const QString &key : keys[i])
                bucket[shardOf(key)].emplace_back(&key, i);
        }
        return bucket;
    });
    const auto fill = [&](size_t shardIndex) {
        QHash<QString, qsizetype> unambiguous;
        QSet<QString> ambiguous;
        for (const auto &sliceBuckets : buckets) {
            for (const auto &[key, i] : sliceBuckets[shardIndex]) {
                const auto it = unambiguous.constFind(*key);
                if (it == unambiguous.cend()) {
                    if (!ambiguous.contains(*key))
                        unambiguous.insert(*key, firstWithID[i]);
                } else if (it.value() != firstWithID[i]) { // another id
                    unambiguous.erase(it);
                    ambiguous.insert(*key);
                }
            }
        }
        return unambiguous;
    };
    std::vector<size_t> shards(shardCount);
    std::iota(shards.begin(), shards.end(), size_t(0));
    const auto filled = QtConcurrent::blockingMapped<QList<QHash<QString, qsizetype>>>(shards, fill);
    LinkKeys linkKeys;
    if (std::all_of(filled.cbegin(), filled.cend(), [](const auto &shard) { return shard.isEmpty(); }))
        return linkKeys;
    linkKeys.shards.assign(filled.cbegin(), filled.cend());
    return linkKeys;
}

std::vector<qsizetype> firstWithSameID(const QList<WorkspaceDocument> &documents) {
    QHash<QString, qsizetype> first;
    std::vector<qsizetype> result;
    result.reserve(documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i) {
        auto it = first.constFind(documents[i].id());
        if (it == first.cend())
            it = first.insert(documents[i].id(), i);
        result.push_back(it.value());
    }
    return result;
}

QList<ResolvedLink> references(const QList<WorkspaceDocument> &documents, const QList<QList<LinkTarget>> &targets,
                               const QList<QList<QStringList>> &candidates, const LinkKeys &keys,
                               const std::vector<qsizetype> &firstWithID) {
    if (keys.shards.empty())
        return {};
    constexpr qsizetype slice = 256;
    const auto fromSlice = [&](qsizetype first) {
        std::vector<ResolvedLink> links;
        for (qsizetype s = first; s < std::min(first + slice, documents.size()); ++s) {
            const WorkspaceDocument &source = documents[s];
            const QList<LinkTarget> &linksOfSource = targets[s];
            for (qsizetype n = 0; n < linksOfSource.size(); ++n) {
                // The first candidate that has a key decides, whatever it resolves to.
                qsizetype t = -1;
                for (const QString &candidate : candidates[s][n]) {
                    if ((t = keys.find(candidate)) >= 0)
                        break;
                }
                if (t < 0 || t == firstWithID[s]) // unresolved, or to its own id
                    continue;
                links.push_back({s, t, source.id() % QStringLiteral("->") % documents[t].id() % QLatin1Char('#') % QString::number(n),
                                 linksOfSource[n].context});
            }
        }
        return links;
    };
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < documents.size(); at += slice)
        starts.push_back(at);
    auto perSlice = QtConcurrent::blockingMapped<QList<std::vector<ResolvedLink>>>(starts, fromSlice);
    QList<ResolvedLink> links;
    qsizetype total = 0;
    for (const auto &list : perSlice)
        total += qsizetype(list.size());
    links.reserve(total);
    for (auto &list : perSlice)
        std::move(list.begin(), list.end(), std::back_inserter(links));
    return links;
}

WorkspaceReference reference(const QList<WorkspaceDocument> &documents, const ResolvedLink &link) {
    const WorkspaceDocument &source = documents[link.sourceIndex];
    const WorkspaceDocument &target = documents[link.targetIndex];
    return WorkspaceReference(link.id, source, target, link.context);
}

WorkspaceGraph graph(const QList<WorkspaceDocument> &documents, const QList<ResolvedLink> &links,
                     const std::vector<qsizetype> &firstWithID) {
    // Counted per id, through the first document with it: case twins share their count.
    std::vector<qint64> counts(documents.size(), 0);
    for (const auto &link : links) {
        ++counts[firstWithID[link.sourceIndex]];
        ++counts[link.targetIndex];
    }
    // Nodes and edges are made in place, in slices on the thread pool: each element is written
    // by one worker, into lists detached once beforehand.
    QList<WorkspaceGraphNode> nodes(documents.size());
    QList<WorkspaceGraphEdge> edges(links.size());
    WorkspaceGraphNode *const node = nodes.data();
    WorkspaceGraphEdge *const edge = edges.data();
    constexpr qsizetype slice = 2048;
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < std::max(nodes.size(), edges.size()); at += slice)
        starts.push_back(at);
    // blockingMapped, not blockingMap: it works in the calling thread too, so a build on the
    // pool's only thread never waits for a slice that no thread is left to run.
    QtConcurrent::blockingMapped<QList<bool>>(starts, [&](qsizetype start) {
        for (qsizetype i = start; i < std::min(start + slice, nodes.size()); ++i) {
            const WorkspaceDocument &document = documents[i];
            node[i] = WorkspaceGraphNode(document.id(), document.title(), document.url(), counts[firstWithID[i]]);
        }
        for (qsizetype i = start; i < std::min(start + slice, edges.size()); ++i) {
            const ResolvedLink &link = links[i];
            edge[i] = WorkspaceGraphEdge(link.id, documents[link.sourceIndex].id(), documents[link.targetIndex].id());
        }
        return true;
    });
    return WorkspaceGraph(std::move(nodes), std::move(edges));
}

} // namespace WorkspaceLinks
