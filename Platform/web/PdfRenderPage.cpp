/*
 * Lets a single main-frame navigation through, remembered in m_loadAccepted, and counts all other
 * requests as refused, including subframe requests that come before it.
 */
#include "PdfRenderPage.h"

namespace Platform {

PdfRenderPage::PdfRenderPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent) {}

bool PdfRenderPage::acceptNavigationRequest(const QUrl &, NavigationType, bool isMainFrame) {
    if (!m_loadAccepted && isMainFrame) {
        m_loadAccepted = true;
        return true;
    }
    ++m_refused;
    return false;
}

QWebEnginePage *PdfRenderPage::createWindow(WebWindowType) { return nullptr; }

} // namespace Platform
