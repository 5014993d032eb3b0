#pragma once

#include "CancellationToken.h"
#include "DocumentExporting.h"
#include "ExportFormat.h"
#include "ExportRequest.h"
#include "PDFExportPreset.h"
#include "PDFPreviewRendering.h"
#include "PDFRenderSession.h"
#include "PDFSlice.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
                                      CancellationToken token);

    // Points: 36 for standard, 18 for compact.
    static double margin(PDFExportPreset::Margins margins);
    static QRectF paperRect(const PDFExportPreset &preset);
    // The paper rectangle inset by the margin on all four sides.
    static QRectF contentRect(const PDFExportPreset &preset);
    // CSS pixels of document that fill the content rectangle when captureWidth is scaled to its width.
    static double pageHeight(const QRectF &contentRect, double captureWidth);
    // The source URL's folder, or none.
    static std::optional<QUrl> baseURL(const std::optional<QUrl> &sourceURL);

    // Slices following each other from 0 to the document's height; each cut moves up to the last
    // break point that still fills 55 % of the page. Where there is none (a block taller than the
    // rest of the page), the last inner block breakpoint that fills 55 %, else the last inner
    // breakpoint of any kind below the page's start: a page then ends between two lines, and
    // only a line or image taller than a page is cut.
    static std::vector<PDFSlice> paginate(QList<double> breakpoints, double contentHeight, double pageHeight,
                                          const PDFInnerBreakpoints &inner = {});

    // One paper-sized page per slice page, the slice drawn scaled to the content width at the top
    // left of the content rectangle and clipped to it. invalidPDF for a slice that is not a
    // one-page PDF with a non-empty box; printFailed when the document cannot be written.
    static QByteArray composePDF(const QList<QByteArray> &pages, const QRectF &paperRect, const QRectF &contentRect);

private:
    ExportFormat m_format;
    PageFactory m_pageFactory;
    PDFRenderSession::Timings m_timings;
};
