#include "PDFPreviewRendering.h"

QCoro::Task<QByteArray> PDFPreviewRendering::renderPDF(QString html, std::optional<QUrl> sourceURL) {
    co_return co_await renderPDF(std::move(html), std::move(sourceURL),
                                 PDFExportPreset(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard));
}
