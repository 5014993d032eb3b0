#pragma once

// Shared by the PDF benchmarks: the exporter's render on A4 with standard margins, its peer (the
// engine's own print), and the page count of a PDF.
#include "pdf/PDFExporter.h"
#include "pdf/PdfOffscreenView.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QPageLayout>
#include <QPageSize>

namespace Bench {

inline int pageCount(const QByteArray &pdf) {
    QPDF document;
    document.processMemoryFile("pdf", pdf.constData(), size_t(pdf.size()));
    return int(QPDFPageDocumentHelper(document).getAllPages().size());
}

inline QCoro::Task<QByteArray> exporterRender(QString html) {
    PDFExporter exporter;
    QCoro::Task<QByteArray> rendering = exporter.renderPDF(
        html, std::nullopt, PDFExportPreset(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard));
    QByteArray pdf = co_await rendering;
    co_return pdf;
}

// Loads the page into the off-screen view through the page scheme and waits until it reports ready.
inline QCoro::Task<void> loadUntilReady(Platform::PdfOffscreenView &view, const QString &html) {
    auto loading = qCoro(&view, &Platform::PdfOffscreenView::loadFinished);
    view.loadPage(html, std::nullopt);
    co_await loading;
    for (;;) {
        QCoro::Task<QVariant> polling = view.evaluate(
            QStringLiteral("window.__nubrellRenderState && window.__nubrellRenderState.status"));
        const QVariant status = co_await polling;
        if (status.toString() == QLatin1String("ready"))
            break;
        QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(50));
        co_await pause;
    }
}

// The peer: the same page loaded into the same kind of off-screen view through the page scheme,
// waited for until it reports ready, then printed by the engine onto A4 with 36 pt margins.
inline QCoro::Task<QByteArray> enginePrint(QString html) {
    Platform::PdfOffscreenView view(QSize(595, 842));
    QCoro::Task<void> loading = loadUntilReady(view, html);
    co_await loading;
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                             QPageLayout::Point);
    QCoro::Task<QByteArray> printing = view.printToPdf(layout);
    QByteArray pdf = co_await printing;
    co_return pdf;
}

} // namespace Bench
