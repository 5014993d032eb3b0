#include "web/PageLoader.h"

#include "web/PageLibraries.h"
#include "web/PageRequestInterceptor.h"
#include "web/PageRewrite.h"
#include "web/PageSchemeHandler.h"

#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace Platform {

PageLoader::PageLoader(QWebEnginePage *page)
    : QObject(page), m_page(page), m_handler(PageSchemeHandler::forProfile(page->profile())),
      m_mapping(PageSchemeHandler::newViewId(), std::nullopt, 0) {
    PageRequestInterceptor::forProfile(page->profile());
    connect(page, &QWebEnginePage::loadingChanged, this, &PageLoader::onLoadingChanged);
}

PageLoader::~PageLoader() {
    if (m_handler)
        m_handler->withdraw(viewId());
}

QUrl PageLoader::load(const QString &html, const std::optional<QString> &folder,
                      std::optional<PageAppearance> appearance) {
    m_mapping = PageUrlMapping(viewId(), folder, m_mapping.generation() + 1);
    if (m_handler) {
        PageSchemeHandler::Publication publication{m_mapping.folder(), m_mapping.generation(), {}, {}};
        PageRewrite::ForEngine edits;
        edits.appearance = appearance;
        edits.holdScript = m_mapping.holdScriptUrl().toString(QUrl::FullyEncoded);
        const PageLibraries::Uses uses = PageLibraries::usesOf(html);
        edits.externalScript = [&](QStringView text) -> std::optional<QString> {
            // A library the page does not use keeps its element and nonce but runs nothing.
            if (const auto library = PageLibraries::identify(text); library && !uses.uses(*library))
                return m_handler->emptyScriptUrl(viewId(), m_mapping.folder());
            PageSchemeHandler::ScriptLink link = m_handler->scriptLink(viewId(), m_mapping.folder(), text);
            publication.scripts.append(link.id);
            return link.url;
        };
        publication.html = PageRewrite::forEngine(html, edits);
        m_handler->publish(viewId(), std::move(publication));
    }
    const QUrl url = m_mapping.pageUrl();
    m_navigationStarted = true;
    m_reported = false;
    m_page->load(url);
    return url;
}

bool PageLoader::takeStartedNavigation(const QUrl &url) {
    if (!m_navigationStarted || url.adjusted(QUrl::RemoveFragment) != pageUrl())
        return false;
    m_navigationStarted = false;
    return true;
}

void PageLoader::onLoadingChanged(const QWebEngineLoadingInfo &info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    if (info.url().adjusted(QUrl::RemoveFragment) != pageUrl() || m_reported)
        return;
    m_reported = true;
    // A navigation of the page's own refused while the page still loads ends the load as stopped,
    // and no success follows: the page is there, so that is its end.
    const bool ok = info.status() != QWebEngineLoadingInfo::LoadFailedStatus;
    // Nothing leads back: older generations are not served, and their entries would only hold
    // multi-megabyte pages.
    if (ok)
        m_page->history()->clear();
    emit pageLoadFinished(ok);
}

} // namespace Platform
