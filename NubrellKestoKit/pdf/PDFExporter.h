#pragma once

#include "DocumentExporting.h"
#include "ExportFormat.h"
#include "ExportRequest.h"
#include "PDFExportPreset.h"
#include "PDFPreviewRendering.h"
#include "foundation/CancellationToken.h"
#include "pdf/PDFExportError.h"
#include "pdf/PDFRenderSession.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Turns a rendered page into a paginated PDF on A4 or US Letter paper: the page is laid out once
// off screen, cut at block, table-row and code-line boundaries, and each slice is drawn into the
// content rectangle of one paper-sized page. Holds no state between calls: every render has its
// own session and document.
class PDFExporter : public DocumentExporting, public PDFPreviewRendering {
public:
    // Makes the off-screen page of one render.
    using PageFactory = std::function<std::unique_ptr<IPdfWebPage>(const PDFExportPreset &)>;

    PDFExporter();
    // Test seam: fake pages and short timings.
    PDFExporter(PageFactory pageFactory, PDFRenderSession::Timings timings);

    ExportFormat format() const override { return m_format; }

    // Renders with A4 and standard margins and writes the file atomically off the main thread;
    // a failed write is printFailed and leaves no file.
    QCoro::Task<void> exportDocument(ExportRequest request) override;
    QCoro::Task<void> exportDocument(ExportRequest request, CancellationToken token);

    using PDFPreviewRendering::renderPDF;
    QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset) override;
    // Cancellation is checked after loading, after waiting, before each slice and before composing,
    // and ends the session's own waits.
    QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset,
                                      CancellationToken token) override;

    // The source URL's folder, or none.
    static std::optional<QUrl> baseURL(const std::optional<QUrl> &sourceURL);
    // `error` with each local image the page could not draw followed by the reason, found beside `base`.
    static PDFExportError withImageReasons(const PDFExportError &error, const std::optional<QUrl> &base);

private:
    ExportFormat m_format;
    PageFactory m_pageFactory;
    PDFRenderSession::Timings m_timings;
};
