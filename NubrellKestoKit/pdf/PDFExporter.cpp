#include "PDFExporter.h"

#include "AtomicFileWriter.h"
#include "FileWriteError.h"
#include "PDFExportError.h"
#include "PdfCaptureError.h"
#include "PdfComposer.h"
#include "WebEnginePdfPage.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

PDFExporter::PDFExporter()
    : PDFExporter([](const PDFExportPreset &preset) { return WebEnginePdfPage::create(preset); },
                  PDFRenderSession::Timings{}) {}

PDFExporter::PDFExporter(PageFactory pageFactory, PDFRenderSession::Timings timings)
    : m_format(QStringLiteral("kesto.export.pdf"), QStringLiteral("PDF Document"), QStringLiteral("pdf"),
               QStringLiteral("application/pdf")),
      m_pageFactory(std::move(pageFactory)), m_timings(timings) {}

QCoro::Task<void> PDFExporter::exportDocument(ExportRequest request) {
    QCoro::Task<void> exporting = exportDocument(std::move(request), CancellationToken());
    co_await exporting;
}

QCoro::Task<void> PDFExporter::exportDocument(ExportRequest request, CancellationToken token) {
    QCoro::Task<QByteArray> rendering =
        renderPDF(request.html(), request.context().sourceURL(),
                  PDFExportPreset(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard), token);
    const QByteArray data = co_await rendering;
    const QUrl destination = request.destinationURL();
    // The file-system error is not passed on: any failed write is printFailed.
    QFuture<bool> writing = QtConcurrent::run([data, destination] {
        if (!destination.isLocalFile())
            return false;
        try {
            Platform::AtomicFileWriter::write(destination.toLocalFile(), data);
            return true;
        } catch (const Platform::FileWriteError &) {
            return false;
        }
    });
    const bool written = co_await writing;
    if (!written)
        throw PDFExportError::printFailed();
}

QCoro::Task<QByteArray> PDFExporter::renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset) {
    QCoro::Task<QByteArray> rendering = renderPDF(std::move(html), std::move(sourceURL), preset, CancellationToken());
    QByteArray pdf = co_await rendering;
    co_return pdf;
}

QCoro::Task<QByteArray> PDFExporter::renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset,
                                               CancellationToken token) {
    // Taken before the first suspension: the registry may release this exporter mid-render.
    const PDFRenderSession::Timings timings = m_timings;
    const auto session = std::make_unique<PDFRenderSession>(preset, m_pageFactory(preset), timings);
    const std::optional<QUrl> base = baseURL(sourceURL);
    const QString prepared = PDFRenderSession::insertPrintStyleSheet(html, preset.paper);
    QCoro::Task<void> loading = session->loadHTML(prepared, base, token);
    co_await loading;
    token.checkCancelled();
    QCoro::Task<void> waiting = session->waitForRenderState(timings.renderStateTimeout, token);
    co_await waiting;
    token.checkCancelled();
    QCoro::Task<QByteArray> paginating = session->makePaginatedPDF(token);
    QByteArray pdf = co_await paginating;
    co_return pdf;
}

double PDFExporter::margin(PDFExportPreset::Margins margins) {
    return margins == PDFExportPreset::Margins::standard ? 36.0 : 18.0;
}

QRectF PDFExporter::paperRect(const PDFExportPreset &preset) {
    return QRectF(QPointF(0, 0), PDFRenderSession::paperSize(preset.paper));
}

QRectF PDFExporter::contentRect(const PDFExportPreset &preset) {
    const double m = margin(preset.margins);
    return paperRect(preset).adjusted(m, m, -m, -m);
}

double PDFExporter::pageHeight(const QRectF &contentRect, double captureWidth) {
    return contentRect.height() / (contentRect.width() / captureWidth);
}

std::optional<QUrl> PDFExporter::baseURL(const std::optional<QUrl> &sourceURL) {
    if (!sourceURL)
        return std::nullopt;
    return sourceURL->adjusted(QUrl::StripTrailingSlash).adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery |
                                                                  QUrl::RemoveFragment);
}

std::vector<PDFSlice> PDFExporter::paginate(QList<double> breakpoints, double contentHeight, double pageHeight,
                                            const PDFInnerBreakpoints &inner) {
    const double H = contentHeight;
    const double P = pageHeight;
    // A height that is not finite would never be reached by the loop below.
    if (!(H > 0) || !(P > 0) || !std::isfinite(H))
        return {PDFSlice{0, 1}};
    const auto sorted = [](QList<double> list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        return list;
    };
    breakpoints = sorted(breakpoints);
    if (!(H > P))
        return {PDFSlice{0, std::max(H, 1.0)}};
    const QList<double> blocks = sorted(inner.blocks);
    const QList<double> any = sorted(inner.blocks + inner.lines);
    // The largest break point in [low, limit], if any.
    const auto lastIn = [](const QList<double> &list, double low, double limit) -> std::optional<double> {
        const auto above = std::upper_bound(list.cbegin(), list.cend(), limit);
        if (above != list.cbegin() && *std::prev(above) >= low)
            return *std::prev(above);
        return std::nullopt;
    };

    std::vector<PDFSlice> slices;
    const double minimumFill = 0.55 * P;
    double start = 0;
    do {
        const double limit = start + P;
        double cut = limit;
        if (const auto block = lastIn(breakpoints, start + minimumFill, limit))
            cut = *block;
        else if (const auto nested = lastIn(blocks, start + minimumFill, limit))
            cut = *nested;
        else if (const auto line = lastIn(any, start + 1, limit))
            cut = *line;
        const double end = std::max(cut, start + 1);
        slices.push_back(PDFSlice{start, end});
        start = end;
    } while (H - start > P);
    slices.push_back(PDFSlice{start, std::max(H, start + 1)});
    return slices;
}

QByteArray PDFExporter::composePDF(const QList<QByteArray> &pages, const QRectF &paperRect, const QRectF &contentRect) {
    try {
        return Platform::PdfComposer::compose(pages, paperRect, contentRect);
    } catch (const Platform::PdfCaptureError &error) {
        if (error.kind() == Platform::PdfCaptureError::Kind::printFailed)
            throw PDFExportError::printFailed();
        throw PDFExportError::invalidPDF();
    }
}
