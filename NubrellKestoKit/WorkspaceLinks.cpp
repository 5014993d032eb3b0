#include "WorkspaceLinks.h"

#include "WorkspacePatterns.h"
#include "WorkspaceText.h"

#include <QSet>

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
    return WorkspaceText::percentDecoded(text).value_or(text);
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

QHash<QString, QString> unambiguousLinkKeys(const QList<WorkspaceDocument> &documents) {
    QHash<QString, QSet<QString>> idsByKey;
    for (const auto &document : documents) {
        const QString withoutExtension = WorkspaceText::deletingPathExtension(document.relativePath());
        for (const QString &source : {document.id(), withoutExtension,
                                      WorkspaceText::lastPathComponent(withoutExtension), document.title()})
            idsByKey[linkKey(source)].insert(document.id());
    }
    QHash<QString, QString> keys;
    for (auto it = idsByKey.cbegin(); it != idsByKey.cend(); ++it) {
        if (it.value().size() == 1)
            keys.insert(it.key(), *it.value().cbegin());
    }
    return keys;
}

QList<ResolvedLink> references(const QList<WorkspaceDocument> &documents,
                               const QList<QList<LinkTarget>> &targets,
                               const QHash<QString, QString> &keys) {
    QList<ResolvedLink> links;
    if (keys.isEmpty())
        return links;
    // Ids repeat: the first document with an id is the one a key names.
    QHash<QString, qsizetype> firstWithID;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        if (!firstWithID.contains(documents[i].id()))
            firstWithID.insert(documents[i].id(), i);
    }

    for (qsizetype s = 0; s < documents.size(); ++s) {
        const WorkspaceDocument &source = documents[s];
        const QString folder = WorkspaceText::deletingLastPathComponent(source.relativePath());
        const QList<LinkTarget> &written = targets[s];
        for (qsizetype n = 0; n < written.size(); ++n) {
            const QString &value = written[n].value;
            const qsizetype hash = value.indexOf(u'#');
            const QString base = hash < 0 ? value : value.left(hash);
            // The first candidate that has a key decides, whatever it resolves to.
            std::optional<QString> id;
            if (!folder.isEmpty()) {
                auto it = keys.constFind(linkKey(folder + u'/' + base));
                if (it != keys.cend())
                    id = it.value();
            }
            if (!id) {
                auto it = keys.constFind(linkKey(base));
                if (it != keys.cend())
                    id = it.value();
            }
            if (!id || *id == source.id())
                continue;
            const qsizetype t = firstWithID.value(*id);
            const WorkspaceDocument &target = documents[t];
            const QString referenceID = source.id() + QStringLiteral("->") + target.id() + QLatin1Char('#') + QString::number(n);
            links.append({WorkspaceReference(referenceID, source, target, written[n].context), s, t});
        }
    }
    return links;
}

WorkspaceGraph graph(const QList<WorkspaceDocument> &documents, const QList<ResolvedLink> &links) {
    QHash<QString, qint64> counts;
    for (const auto &link : links) {
        ++counts[link.reference.source().id()];
        ++counts[link.reference.target().id()];
    }
    QList<WorkspaceGraphNode> nodes;
    nodes.reserve(documents.size());
    for (const auto &document : documents)
        nodes.append(WorkspaceGraphNode(document.id(), document.title(), document.url(), counts.value(document.id())));
    QList<WorkspaceGraphEdge> edges;
    edges.reserve(links.size());
    for (const auto &link : links)
        edges.append(WorkspaceGraphEdge(link.reference.id(), link.reference.source().id(), link.reference.target().id()));
    return WorkspaceGraph(std::move(nodes), std::move(edges));
}

} // namespace WorkspaceLinks
