#include "PDFExporter.h"

#include "AtomicFileWriter.h"
#include "BackgroundWork.h"
#include "FileWriteError.h"
#include "PDFExportError.h"
#include "WebEnginePdfPage.h"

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
    QCoro::Task<bool> writing = runInBackground([data, destination] {
        if (!destination.isLocalFile())
            return false;
        try {
            Platform::AtomicFileWriter::write(destination.toLocalFile(), data, Platform::AtomicFileWriter::Links::replaced);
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

std::optional<QUrl> PDFExporter::baseURL(const std::optional<QUrl> &sourceURL) {
    if (!sourceURL)
        return std::nullopt;
    return sourceURL->adjusted(QUrl::StripTrailingSlash).adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery |
                                                                  QUrl::RemoveFragment);
}
