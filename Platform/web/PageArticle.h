#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Platform {

// A page of the rendering core seen as its article's content and the rest around it (head,
// the article's own tag, the page scripts). The content is what lies between the first
// `<article …>` tag of the body and the page's first script carrying the page's nonce; a
// document's raw HTML cannot know the nonce, so it cannot move that end.
class PageArticle {
public:
    // None for a page without a nonce policy, a body, an article or the nonce script behind it.
    static std::optional<PageArticle> of(const QString &html);
    // The nonce of the page's script policy ("script-src 'nonce-…'" in the head); empty when none.
    static QString nonceOf(const QString &html);

    const QString &html() const { return m_html; }
    const QString &nonce() const { return m_nonce; }
    QStringView content() const { return QStringView(m_html).sliced(m_start, m_end - m_start); }

    // The two pages are the same apart from their articles' content and their nonces: the same
    // head, customization, typography and page scripts.
    bool sameApartFromContent(const PageArticle &other) const;

private:
    PageArticle(QString html, QString nonce, qsizetype start, qsizetype end);

    QString m_html;
    QString m_nonce;
    qsizetype m_start;
    qsizetype m_end;
};

} // namespace Platform
