#pragma once

#include <QWebEnginePage>

namespace Platform {

// The page of one PDF render. It accepts the first main-frame navigation (the document) and
// refuses every later one, frames included: a meta refresh or script in the document's raw HTML
// could otherwise put another (local) page into the PDF. It opens no windows.
class PdfRenderPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit PdfRenderPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Navigations refused so far (for diagnostics and tests).
    int refusedNavigations() const { return m_refused; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    bool m_loadAccepted = false;
    int m_refused = 0;
};

} // namespace Platform
