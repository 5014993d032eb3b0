/*
 * Decides on each request of a profile by comparing its URL with the page it comes from. Local
 * file requests of a page are redirected to that page's own host, and page scheme requests for
 * another host are blocked, main frame navigations excepted.
 */
#include "web/PageRequestInterceptor.h"

#include "web/PageUrlMapping.h"

#include <QUrl>
#include <QWebEngineProfile>

namespace Platform {

PageRequestInterceptor::PageRequestInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

PageRequestInterceptor *PageRequestInterceptor::forProfile(QWebEngineProfile *profile) {
    // The child object itself marks the profile as served, so several loaders on one profile share
    // one interceptor.
    if (auto *ours = profile->findChild<PageRequestInterceptor *>(QString(), Qt::FindDirectChildrenOnly))
        return ours;
    auto *interceptor = new PageRequestInterceptor(profile);
    profile->setUrlRequestInterceptor(interceptor);
    return interceptor;
}

void PageRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info) {
    const QUrl url = info.requestUrl();
    const QUrl page = info.firstPartyUrl();
    const QString scheme = QString::fromLatin1(PageUrlMapping::scheme());
    const bool fromPage = page.scheme() == scheme && !page.host().isEmpty();
    if (url.scheme() == QLatin1String("file")) {
        // Never a document (a page is only ever the controller's own) nor another machine's file.
        const bool localHost = url.host().isEmpty() || url.host() == QLatin1String("localhost");
        if (!fromPage || !localHost || info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
            info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame) {
            info.block(true);
            return;
        }
        QUrl own;
        own.setScheme(scheme);
        own.setHost(page.host());
        own.setPath(url.path(QUrl::FullyDecoded), QUrl::DecodedMode);
        info.redirect(own);
        return;
    }
    if (url.scheme() == scheme && info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
        (!fromPage || url.host() != page.host()))
        info.block(true);
}

} // namespace Platform
