/*
 * Splits a rendered page into its article's content and the text around it by searching the text,
 * without parsing the HTML. of() finds the two offsets, using nonceOf() to recognize the page's
 * own scripts; sameApartFromContent() then compares what lies before and after the content of two
 * pages. The offsets index the copy of the HTML that the object itself holds.
 */
#include "web/PageArticle.h"

#include <QRegularExpression>

namespace Platform {

namespace {

// Equal texts once every occurrence of each one's nonce is taken as the same word.
bool equalApartFromNonce(QStringView a, QStringView nonceA, QStringView b, QStringView nonceB) {
    // Walks both texts in step from nonce to nonce and compares the stretches between. With nonces
    // N1 and N2, "a N1 b" equals "a N2 b", since "a " and " b" match; a further nonce in only one
    // text makes them differ. Both nonces must be non-empty, which of() ensures, as an empty one
    // would be found at the same place forever.
    qsizetype atA = 0, atB = 0;
    while (true) {
        const qsizetype nextA = a.indexOf(nonceA, atA);
        const qsizetype nextB = b.indexOf(nonceB, atB);
        if ((nextA < 0) != (nextB < 0))
            return false;
        const qsizetype endA = nextA < 0 ? a.size() : nextA;
        const qsizetype endB = nextB < 0 ? b.size() : nextB;
        if (a.sliced(atA, endA - atA) != b.sliced(atB, endB - atB))
            return false;
        if (nextA < 0)
            return true;
        atA = nextA + nonceA.size();
        atB = nextB + nonceB.size();
    }
}

} // namespace

PageArticle::PageArticle(QString html, QString nonce, qsizetype start, qsizetype end)
    : m_html(std::move(html)), m_nonce(std::move(nonce)), m_start(start), m_end(end) {}

QString PageArticle::nonceOf(const QString &html) {
    static const QRegularExpression nonce(QStringLiteral("'nonce-([A-Za-z0-9+/=_-]+)'"));
    // Only the text before the body tag is searched, so a nonce written in the document's content
    // is not taken for the policy's.
    const qsizetype body = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const auto found = nonce.match(body < 0 ? QStringView(html) : QStringView(html).first(body));
    return found.hasMatch() ? found.captured(1) : QString();
}

std::optional<PageArticle> PageArticle::of(const QString &html) {
    const QString nonce = nonceOf(html);
    const qsizetype body = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (nonce.isEmpty() || body < 0)
        return std::nullopt;
    const qsizetype article = html.indexOf(QLatin1String("<article"), body, Qt::CaseInsensitive);
    const qsizetype open = article < 0 ? -1 : html.indexOf(QLatin1Char('>'), article);
    if (open < 0)
        return std::nullopt;
    const qsizetype script = html.indexOf(QStringLiteral("<script nonce=\"%1\"").arg(nonce), open);
    if (script < 0)
        return std::nullopt;
    // The article's end tag, right before the page's scripts.
    const qsizetype close = html.lastIndexOf(QLatin1String("</article>"), script, Qt::CaseInsensitive);
    // 10 is the length of the end tag. Only white space may stand between it and the script; a
    // missing end tag gives -1 and fails the first condition. Because the last end tag before the
    // script is used, an inner article does not cut the content short.
    if (close <= open || !QStringView(html).sliced(close + 10, script - close - 10).trimmed().isEmpty())
        return std::nullopt;
    // The content begins after the opening tag's ">" and stops before the end tag, so both tags
    // count as surroundings.
    return PageArticle(html, nonce, open + 1, close);
}

bool PageArticle::sameApartFromContent(const PageArticle &other) const {
    const QStringView mine(m_html), theirs(other.m_html);
    return equalApartFromNonce(mine.first(m_start), m_nonce, theirs.first(other.m_start), other.m_nonce) &&
           equalApartFromNonce(mine.sliced(m_end), m_nonce, theirs.sliced(other.m_end), other.m_nonce);
}

} // namespace Platform
