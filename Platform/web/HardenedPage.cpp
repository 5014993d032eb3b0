/*
 * Creates a page with restrictive engine settings and decides on each navigation the engine asks
 * about. A navigation that is no link click must first match one the loader started; then the
 * installed policy, or the built-in default, decides, and refusals are counted. Console messages
 * are the way back from the page's scripts, going either to the link signal or to the loader.
 */
#include "web/HardenedPage.h"

#include "web/LinkCaptureBridge.h"
#include "web/PageLoader.h"
#include "web/PageProfile.h"

#include <QWebEngineSettings>

namespace Platform {

HardenedPage::HardenedPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile ? profile : PageProfile::shared(), parent), m_loader(new PageLoader(this)) {
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    LinkCaptureBridge::install(this);
}

bool HardenedPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) {
    // The order of the conditions keeps link clicks and frame navigations from reaching the
    // loader's record of started navigations.
    const bool started = type != NavigationTypeLinkClicked && isMainFrame && m_loader->takeStartedNavigation(url);
    bool accepted = false;
    if (type == NavigationTypeLinkClicked || started) {
        // Without a policy, a started load passes only if its URL is the mapping's current page:
        // at generation 5, a URL with "?g=4" is refused.
        accepted = m_policy ? m_policy(url, type, isMainFrame)
                            : type != NavigationTypeLinkClicked &&
                                  m_loader->mapping().classify(url).kind == PageTarget::Kind::thisPage;
    }
    if (!accepted)
        ++m_refused;
    return accepted;
}

// Null tells the engine that no window is provided, so the request for one comes to nothing.
QWebEnginePage *HardenedPage::createWindow(WebWindowType) { return nullptr; }

void HardenedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                            const QString &sourceID) {
    if (auto href = LinkCaptureBridge::clickedHref(message, sourceID))
        emit linkActivated(*href);
    else
        m_loader->takeReport(message);
}

} // namespace Platform
