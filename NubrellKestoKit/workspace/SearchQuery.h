#pragma once

#include <QString>
#include <QStringList>

// A parsed workspace search: free words and quoted phrases, and "title:", "tag:" and "path:"
// filters. Every term is normalized and never empty.
class SearchQuery {
public:
    static SearchQuery parse(const QString &text);

    const QStringList &contentTerms() const { return m_contentTerms; }
    const QStringList &titleTerms() const { return m_titleTerms; }
    const QStringList &tagTerms() const { return m_tagTerms; }
    const QStringList &pathTerms() const { return m_pathTerms; }
    bool isEmpty() const;
    // Content, title, tag and path terms, in that order.
    QStringList allTerms() const;

private:
    QStringList m_contentTerms;
    QStringList m_titleTerms;
    QStringList m_tagTerms;
    QStringList m_pathTerms;
};
