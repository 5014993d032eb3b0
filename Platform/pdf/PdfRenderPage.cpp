/*
 * A one-way flag does the gating: the first main-frame request sets it, while subframe requests
 * are refused without using it up.
 */
#include "pdf/PdfRenderPage.h"

namespace Platform {

PdfRenderPage::PdfRenderPage(QWebEngineProfile *profile, QObject *parent) : HardenedPage(profile, parent) {
    setNavigationPolicy([this](const QUrl &, NavigationType, bool isMainFrame) {
        if (!m_loadAccepted && isMainFrame) {
            m_loadAccepted = true;
            return true;
        }
        return false;
    });
}

} // namespace Platform
