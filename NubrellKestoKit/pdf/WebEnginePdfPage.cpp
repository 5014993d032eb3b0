/*
 * Adapts an off-screen web view and a slice capturer to the page interface that the PDF render
 * session drives. Loading, stopping and scripts go to the view, whose signals are passed on as the
 * interface's own. Slices go to the capturer, which works on that same view, and its errors leave
 * here as PDFExportError.
 */
#include "pdf/WebEnginePdfPage.h"

#include "pdf/PDFExportError.h"
#include "pdf/PDFPageLayout.h"
#include "pdf/PdfCaptureError.h"
#include "pdf/PdfOffscreenView.h"
#include "pdf/PdfRenderPage.h"
#include "pdf/PdfSliceCapture.h"

#include <QDir>
#include <QWebEngineScript>

#include <cmath>

std::unique_ptr<WebEnginePdfPage> WebEnginePdfPage::create(const PDFExportPreset &preset) {
    const QSizeF paper = PDFPageLayout::paperSize(preset.paper);
    // Width rounds down and height up: 595.28 by 841.89 points would give a view of 595 by 842.
    return std::make_unique<WebEnginePdfPage>(QSize(int(std::floor(paper.width())), int(std::ceil(paper.height()))));
}

WebEnginePdfPage::WebEnginePdfPage(QSize viewSize)
    : m_view(std::make_unique<Platform::PdfOffscreenView>(viewSize)),
      m_capture(std::make_unique<Platform::PdfSliceCapture>(m_view.get())) {
    connect(m_view.get(), &Platform::PdfOffscreenView::loadFinished, this, &IPdfWebPage::loadFinished);
    connect(m_view.get(), &Platform::PdfOffscreenView::renderProcessTerminated, this,
            &IPdfWebPage::renderProcessTerminated);
}

WebEnginePdfPage::~WebEnginePdfPage() {
    // The capturer holds a raw pointer to the view, so it goes first.
    m_capture.reset();
    m_view.reset();
}

void WebEnginePdfPage::load(const QString &html, const std::optional<QUrl> &baseURL) {
    std::optional<QString> folder;
    // Without a local base URL the folder stays absent, and the page is loaded without one.
    if (baseURL && baseURL->isLocalFile())
        folder = QDir::cleanPath(baseURL->toLocalFile());
    m_view->loadPage(html, folder);
}

void WebEnginePdfPage::stop() { m_view->stop(); }

void WebEnginePdfPage::evaluate(const QString &script, EvaluationCallback done) {
    m_view->page()->runJavaScript(script, QWebEngineScript::MainWorld, std::move(done));
}

QCoro::Task<QByteArray> WebEnginePdfPage::captureSlice(double top, double bottom, double captureWidth,
                                                       double contentHeight) {
    try {
        QCoro::Task<QByteArray> capturing = m_capture->capture(top, bottom, captureWidth, contentHeight);
        QByteArray pdf = co_await capturing;
        co_return pdf;
    } catch (const Platform::PdfCaptureError &error) {
        // Every other capture error kind becomes invalidPDF; exceptions of other types pass
        // through unchanged.
        if (error.kind() == Platform::PdfCaptureError::Kind::printFailed)
            throw PDFExportError::printFailed();
        throw PDFExportError::invalidPDF();
    }
}
