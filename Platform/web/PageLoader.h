#pragma once

#include "web/PageAppearance.h"
#include "web/PageUrlMapping.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace Platform {

class PageSchemeHandler;

// Shows complete pages in one QWebEnginePage through the "corvane-page" scheme: each load
// publishes the page text under a new generation and loads
// corvane-page://<view id>/<document folder path>/?g=<generation>, so relative links and
// resources resolve inside the document's folder. The page may be any page of the caller's; its
// profile (off-the-record, see PageProfile) gets the scheme handler if it has none. The loader is
// a child of the page.
class PageLoader : public QObject {
    Q_OBJECT
public:
    explicit PageLoader(QWebEnginePage *page);
    ~PageLoader() override;

    // Admits the page scheme in the policy's image, media and font sources; with an appearance,
    // also writes it into the page's dark-scheme media conditions (previews; PDF pages pass
    // none and stay light). Returns the URL being loaded.
    QUrl load(const QString &html, const std::optional<QString> &folder,
              std::optional<PageAppearance> appearance = std::nullopt);

    QWebEnginePage *page() const { return m_page; }
    const QString &viewId() const { return m_mapping.viewId(); }
    // The page now published (generation 0 before the first load).
    const PageUrlMapping &mapping() const { return m_mapping; }
    QUrl pageUrl() const { return m_mapping.pageUrl(); }

    // True once for the navigation load() started: a page never navigates itself, so a refresh,
    // a script's location change or a form is refused even when it leads to the page itself.
    bool takeStartedNavigation(const QUrl &url);

signals:
    // The current page finished loading; superseded loads and later ends of the same page (a
    // refused self-refresh ends as a failed load of the page's URL) are not reported.
    void pageLoadFinished(bool ok);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);

    QWebEnginePage *m_page;
    QPointer<PageSchemeHandler> m_handler;
    PageUrlMapping m_mapping;
    bool m_navigationStarted = false; // load() has started a navigation the engine has not asked about
    bool m_reported = false;          // the current page's end has been reported
};

} // namespace Platform
