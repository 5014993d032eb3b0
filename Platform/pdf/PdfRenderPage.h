#pragma once

#include "web/HardenedPage.h"

namespace Platform {

// The page of one PDF render: a HardenedPage (no windows, no file or remote access, unknown
// schemes refused, the page loader of its own) that accepts its first main-frame navigation
// (the document) and refuses every later one, frames included. A meta refresh or script in the
// document's raw HTML could otherwise put another (local) page into the PDF.
class PdfRenderPage : public HardenedPage {
    Q_OBJECT
public:
    explicit PdfRenderPage(QWebEngineProfile *profile, QObject *parent = nullptr);

private:
    bool m_loadAccepted = false;
};

} // namespace Platform
