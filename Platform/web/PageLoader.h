#pragma once

#include "web/PageAppearance.h"
#include "web/PageArticle.h"
#include "web/PageLibraries.h"
#include "web/PageUrlMapping.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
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

    // Whether load() keeps each page as its article and the rest, so that replaceArticleOrLoad()
    // can replace the article later. Off by default: it keeps the shown page's text alive, which
    // a page that is never replaced does not need.
    void setReplacesArticles(bool on) { m_replacesArticles = on; }

    // As load(), unless the page differs from the shown one only in its article's content (the
    // same folder, appearance and page otherwise, and the shown one has loaded): then the shown
    // page stays and its article is replaced in place, with what the page does after its load
    // done again on the new one (libraries it was served without are loaded into it on first
    // need), and articleReplaced() follows once its render state is final. The page must hand
    // its console messages to takeReport() (HardenedPage does). Returns whether the article is
    // being replaced; when the page turns out to have no article, it is loaded after all.
    // Without setReplacesArticles(true) it always loads.
    bool replaceArticleOrLoad(const QString &html, const std::optional<QString> &folder,
                              std::optional<PageAppearance> appearance = std::nullopt);
    // True when the console message is a replacement's report (it is then taken).
    bool takeReport(const QString &message);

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
    // The article replacement in progress has ended: the new article is shown and its render
    // state is "ready" (or not, when a library failed or the page's process ended).
    void articleReplaced(bool ready);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void endReplacement(bool ready);

    // The page shown (or loading) and what a replacement of its article needs of it.
    struct Shown {
        PageArticle article;
        std::optional<QString> folder;
        std::optional<PageAppearance> appearance;
        PageLibraries::Uses served;                          // the libraries it was served with
        std::array<std::optional<std::pair<qsizetype, qsizetype>>, 3> libraries; // their texts in article.html()
        std::array<QString, 3> admitted;                     // URLs of libraries loadable since
        bool loaded = false;
    };
    std::optional<Shown> m_shown;
    quint64 m_replacement = 0; // the replacement in progress, 0 for none
    quint64 m_replacements = 0;
    bool m_replacesArticles = false;

    QWebEnginePage *m_page;
    QPointer<PageSchemeHandler> m_handler;
    PageUrlMapping m_mapping;
    bool m_navigationStarted = false; // load() has started a navigation the engine has not asked about
    bool m_reported = false;          // the current page's end has been reported
};

} // namespace Platform
