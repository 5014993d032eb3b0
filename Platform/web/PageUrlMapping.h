#pragma once

#include "web/PageTarget.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace Platform {

// The URL of one published page, corvane-page://<view id>/<document folder path>/?g=<generation>,
// and the mapping of URLs under it back to file URLs. A page without a folder has the path "/"
// and maps to no file.
class PageUrlMapping {
public:
    PageUrlMapping(QString viewId, std::optional<QString> folder, quint64 generation);

    // "corvane-page": the scheme every published page is served under.
    static QByteArray scheme();

    static QString pagePath(const std::optional<QString> &folder);
    static QString generationQuery(quint64 generation);
    // The page's hold script (see PageSchemeHandler): the page's path with this query.
    static QString holdQuery(quint64 generation);

    const QString &viewId() const { return m_viewId; }
    const std::optional<QString> &folder() const { return m_folder; }
    quint64 generation() const { return m_generation; }
    QUrl pageUrl() const;
    QUrl holdScriptUrl() const;

    // An empty URL is absent.
    PageTarget classify(const QUrl &url) const;
    // Absolute link text as the page reports it (a.href); empty text is absent.
    PageTarget classify(const QString &href) const;

private:
    QString m_viewId;
    std::optional<QString> m_folder;
    quint64 m_generation;
};

} // namespace Platform
