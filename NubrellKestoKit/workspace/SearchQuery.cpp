/*
 * Sorts the tokens of a search text into content, title, tag and path terms. Each token loses its
 * outer quotes, then a known prefix, then the quotes behind that prefix, and is normalized last. A
 * token without a known prefix counts as content.
 */
#include "workspace/SearchQuery.h"

#include "workspace/WorkspacePatterns.h"
#include "workspace/WorkspaceText.h"

#include <QTextBoundaryFinder>

namespace {

// Removes every quote at either end, paired or not; a text of quotes alone becomes empty.
QStringView stripQuotes(QStringView text) {
    while (text.startsWith(u'"'))
        text = text.mid(1);
    while (text.endsWith(u'"'))
        text.chop(1);
    return text;
}

// The text without its first `count` user-perceived characters.
QStringView droppingCharacters(QStringView text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), int(text.size()));
    for (int i = 0; i < count; ++i) {
        // Fewer characters than asked for leave an empty view.
        if (finder.toNextBoundary() < 0)
            return {};
    }
    return text.mid(finder.position());
}

} // namespace

SearchQuery SearchQuery::parse(const QString &text) {
    SearchQuery query;
    struct Filter {
        QStringView prefix;
        QStringList SearchQuery::*terms;
    };
    static const Filter filters[] = {{u"title:", &SearchQuery::m_titleTerms},
                                     {u"tag:", &SearchQuery::m_tagTerms},
                                     {u"path:", &SearchQuery::m_pathTerms}};
    for (QStringView token : WorkspacePatterns::queryTokens(text)) {
        const QStringView stripped = stripQuotes(token);
        const QString lowered = stripped.toString().toLower();
        QStringList SearchQuery::*list = &SearchQuery::m_contentTerms;
        QStringView term = stripped;
        for (const Filter &filter : filters) {
            // The prefix is matched in lower case but cut from the original, so "Title:Plan"
            // yields "Plan".
            if (lowered.startsWith(filter.prefix)) {
                list = filter.terms;
                term = droppingCharacters(stripped, int(filter.prefix.size()));
                break;
            }
        }
        // For title:"Plan" the first pass removes only the closing quote, as the opening one
        // stands behind the prefix; this pass removes that one.
        term = stripQuotes(term);
        // Tags carry no "#": "tag:#work" means the tag "work".
        if (list == &SearchQuery::m_tagTerms && term.startsWith(u'#'))
            term = term.mid(1);
        const QString normalized = WorkspaceText::normalize(term.toString());
        // A term that normalizes to nothing is dropped and adds no condition.
        if (!normalized.isEmpty())
            (query.*list).append(normalized);
    }
    return query;
}

bool SearchQuery::isEmpty() const {
    return m_contentTerms.isEmpty() && m_titleTerms.isEmpty() && m_tagTerms.isEmpty() && m_pathTerms.isEmpty();
}

// Content terms come first, then title, tag and path terms; repeated terms are kept.
QStringList SearchQuery::allTerms() const { return m_contentTerms + m_titleTerms + m_tagTerms + m_pathTerms; }
