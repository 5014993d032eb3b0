/*
 * Builds the URLs of one published page and sorts the URLs a page reports into a PageTarget. The
 * static helpers give the path and query forms that PageSchemeHandler compares requests with, so a
 * change to them affects both sides. Both classify overloads meet in the QUrl one.
 */
#include "web/PageUrlMapping.h"

#include <QDir>

namespace Platform {

PageUrlMapping::PageUrlMapping(QString viewId, std::optional<QString> folder, quint64 generation)
    : m_viewId(std::move(viewId)), m_generation(generation) {
    // Cleaning strips a trailing slash, so pagePath adds exactly one.
    if (folder)
        m_folder = QDir::cleanPath(QDir(*folder).absolutePath());
}

QByteArray PageUrlMapping::scheme() { return QByteArrayLiteral("corvane-page"); }

// Expects a clean folder: "/docs" gives "/docs/", while the root stays "/" rather than "//".
QString PageUrlMapping::pagePath(const std::optional<QString> &folder) {
    if (!folder || *folder == QLatin1String("/"))
        return QStringLiteral("/");
    return *folder + QLatin1Char('/');
}

QString PageUrlMapping::generationQuery(quint64 generation) { return QStringLiteral("g=%1").arg(generation); }

QString PageUrlMapping::holdQuery(quint64 generation) { return generationQuery(generation) + QStringLiteral("&hold"); }

QUrl PageUrlMapping::holdScriptUrl() const {
    QUrl url = pageUrl();
    url.setQuery(holdQuery(m_generation));
    return url;
}

QUrl PageUrlMapping::pageUrl() const {
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme()));
    url.setHost(m_viewId);
    url.setPath(pagePath(m_folder), QUrl::DecodedMode);
    url.setQuery(generationQuery(m_generation));
    return url;
}

PageTarget PageUrlMapping::classify(const QUrl &url) const {
    PageTarget target;
    target.raw = url.toString(QUrl::FullyEncoded);
    if (url.isEmpty())
        return target;
    // From here on every early return means `other`.
    target.kind = PageTarget::Kind::other;
    target.url = url;
    if (url.scheme().compare(QLatin1String(scheme()), Qt::CaseInsensitive) != 0 ||
        url.host().compare(m_viewId, Qt::CaseInsensitive) != 0)
        return target;
    const QString path = url.path(QUrl::FullyDecoded);
    // Fragments are not looked at, so an anchor within the page is still thisPage. The bare folder
    // path without a query falls through and becomes a file URL.
    if (path == pagePath(m_folder)) {
        if (url.query() == generationQuery(m_generation)) {
            target.kind = PageTarget::Kind::thisPage;
            return target;
        }
        if (url.hasQuery())
            return target; // an older page of this view, never shown again
    }
    if (!m_folder || path.contains(QChar(0)))
        return target;
    QUrl file = QUrl::fromLocalFile(QDir::cleanPath(path));
    // Set only when present, because QUrl tells an empty query from none.
    if (url.hasQuery())
        file.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (url.hasFragment())
        file.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    target.kind = PageTarget::Kind::file;
    target.url = file;
    return target;
}

PageTarget PageUrlMapping::classify(const QString &href) const {
    if (href.isEmpty())
        return {};
    PageTarget target = classify(QUrl(href));
    if (target.kind == PageTarget::Kind::absent)
        target.kind = PageTarget::Kind::other; // text QUrl cannot parse is still a link
    // Puts back the text as reported in place of QUrl's normalised form.
    target.raw = href;
    return target;
}

} // namespace Platform
