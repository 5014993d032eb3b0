/*
 * Renders HTML to a paginated PDF and, for an export, writes it to disk. renderPDF makes a session
 * of its own, adds the print style sheet, then loads, waits for the page to settle and paginates,
 * in that order, with a cancellation check between the steps. exportDocument calls it with fixed
 * paper and margins and writes the result in the background. When the page reports failed content,
 * withImageReasons adds why its local images could not be drawn.
 */
#include "pdf/PDFExporter.h"

#include "ExportImageProblem.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/BackgroundWork.h"
#include "foundation/FileWriteError.h"
#include "pdf/PDFExportError.h"
#include "pdf/WebEnginePdfPage.h"

PDFExporter::PDFExporter()
    : PDFExporter([](const PDFExportPreset &preset) { return WebEnginePdfPage::create(preset); },
                  PDFRenderSession::Timings{}) {}

PDFExporter::PDFExporter(PageFactory pageFactory, PDFRenderSession::Timings timings)
    : m_format(QStringLiteral("kesto.export.pdf"), QStringLiteral("PDF Document"), QStringLiteral("pdf"),
               QStringLiteral("application/pdf")),
      m_pageFactory(std::move(pageFactory)), m_timings(timings) {}

QCoro::Task<void> PDFExporter::exportDocument(ExportRequest request) {
    // Nobody else holds this new token, so an export started here cannot be cancelled.
    QCoro::Task<void> exporting = exportDocument(std::move(request), CancellationToken());
    co_await exporting;
}

QCoro::Task<void> PDFExporter::exportDocument(ExportRequest request, CancellationToken token) {
    QCoro::Task<QByteArray> rendering =
        renderPDF(request.html(), request.context().sourceURL(),
                  PDFExportPreset(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard), token);
    const QByteArray data = co_await rendering;
    // The request was taken by value and lives in the coroutine's frame, so it can still be read
    // after the render. The token is not consulted from here on: a later cancellation does not
    // stop the write.
    const QUrl destination = request.destinationURL();
    // The file-system error is not passed on: any failed write is printFailed.
    QCoro::Task<bool> writing = runInBackground([data, destination] {
        // A destination that is not a local file counts as a failed write, not as an error of its
        // own.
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
    // The last use of a member: the session belongs to this coroutine's frame and the helpers
    // called later are static, so the rest runs without the exporter.
    const auto session = std::make_unique<PDFRenderSession>(preset, m_pageFactory(preset), timings);
    const std::optional<QUrl> base = baseURL(sourceURL);
    // Must happen before loading, as the page has only one load.
    const QString prepared = PDFRenderSession::insertPrintStyleSheet(html, preset.paper);
    QCoro::Task<void> loading = session->loadHTML(prepared, base, token);
    co_await loading;
    token.checkCancelled();
    std::optional<PDFExportError> failed;
    try {
        QCoro::Task<void> waiting = session->waitForRenderState(timings.renderStateTimeout, token);
        co_await waiting;
    } catch (const PDFExportError &error) {
        // Timeouts and other failures pass through unchanged; only a content failure is kept, to
        // be thrown below with its image reasons.
        if (error.errorCase() != PDFExportError::Case::asyncContentFailed)
            throw;
        failed = error;
    }
    if (failed)
        throw withImageReasons(*failed, base);
    token.checkCancelled();
    QCoro::Task<QByteArray> paginating = session->makePaginatedPDF(token);
    QByteArray pdf = co_await paginating;
    co_return pdf;
}

// The page names the local images it could not draw; each is looked up beside the document to say
// why (missing, not an image type, too large ...), as the HTML export does.
PDFExportError PDFExporter::withImageReasons(const PDFExportError &error, const std::optional<QUrl> &base) {
    // Must match the wording the page uses. An entry such as "local images: a.png, b.png" is taken
    // apart and each name gets its reason in brackets; entries that begin differently stay as they
    // are.
    static const QString prefix = QStringLiteral("local images: ");
    QStringList errors = error.errors();
    for (QString &entry : errors) {
        if (!entry.startsWith(prefix))
            continue;
        QStringList named;
        for (const QString &source : entry.mid(prefix.size()).split(QStringLiteral(", "))) {
            // A data URI the page could not draw has no file to look at.
            if (source == QLatin1String("an embedded image")) {
                named.append(source);
                continue;
            }
            const QUrl url = base && base->isLocalFile() ? base->resolved(QUrl(source)) : QUrl(source);
            // Only a local file can be examined. Otherwise the reason depends on the base: with
            // one the image counts as undecodable, without one the document counts as unsaved.
            const ExportImageProblem::Kind problem =
                url.isLocalFile() ? ExportImageProblem::ofLocalFile(url.toLocalFile())
                                  : (base ? ExportImageProblem::Kind::undecodable : ExportImageProblem::Kind::unsavedDocument);
            named.append(QStringLiteral("%1 (%2)").arg(source, ExportImageProblem::reason(problem)));
        }
        entry = prefix + named.join(QStringLiteral(", "));
    }
    return PDFExportError::asyncContentFailed(errors);
}

std::optional<QUrl> PDFExporter::baseURL(const std::optional<QUrl> &sourceURL) {
    if (!sourceURL)
        return std::nullopt;
    return sourceURL->adjusted(QUrl::StripTrailingSlash).adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery |
                                                                  QUrl::RemoveFragment);
}
