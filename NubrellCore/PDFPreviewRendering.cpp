/*
 * Builds the two convenience forms of renderPDF on the three-argument one a conformer supplies:
 * one fixes the preset, the other adds cancellation checks before and after.
 */
#include "PDFPreviewRendering.h"

QCoro::Task<QByteArray> PDFPreviewRendering::renderPDF(QString html, std::optional<QUrl> sourceURL) {
    // Named before it is awaited: g++ 12 destroys temporaries of a co_await operand twice.
    QCoro::Task<QByteArray> rendering =
        renderPDF(std::move(html), std::move(sourceURL),
                  PDFExportPreset(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard));
    co_return co_await std::move(rendering);
}

QCoro::Task<QByteArray> PDFPreviewRendering::renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset,
                                                       CancellationToken token) {
    token.checkCancelled();
    QCoro::Task<QByteArray> rendering = renderPDF(std::move(html), std::move(sourceURL), preset);
    QByteArray pdf = co_await std::move(rendering);
    // Cancelled while the rendering ran: the finished bytes are dropped and the task ends in
    // CancellationError.
    token.checkCancelled();
    co_return pdf;
}
