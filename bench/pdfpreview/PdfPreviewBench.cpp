// Time to the first page shown for a PDF of about 200 A4 pages: the preview as built (the rail
// renders only the thumbnails in sight) side by side with the same preview whose rail renders a
// thumbnail for every page before the first page shows, in the same run.
#include "BenchDocuments.h"
#include "BenchSupport.h"
#include "BenchTask.h"
#include "CorvanePDFPreview/CorvanePDFPreview.h"
#include "CorvanePDFPreview/FittingPDFView.h"
#include "CorvanePDFPreview/PDFDocumentArea.h"
#include "CorvanePDFPreview/PDFPagesRailModel.h"
#include "HTMLTemplate.h"
#include "RenderCustomization.h"
#include "desktop/Alerts.h"
#include "desktop/FileDialogs.h"
#include "desktop/RevealInFileManager.h"
#include "foundation/UserDefaults.h"
#include "pdf/PDFExporter.h"
#include "web/WebEngineSetup.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <cstdio>

namespace {


// Shows a preview whose render returns the bytes at once and waits until the first page and the
// rail have been painted; with eagerRail, every thumbnail is rendered as the document area
// appears, before anything is painted.
double timeToFirstPage(const QByteArray &pdf, Platform::UserDefaults &defaults, bool eagerRail, int *rendered) {
    CorvanePDFPreview::Services services;
    services.defaults = &defaults;
    services.fileDialogs = Platform::FileDialogs::standard();
    services.alerts = Platform::Alerts::standard();
    services.reveal = Platform::RevealInFileManager::standard();
    CorvanePDFPreview preview(
        QStringLiteral("Benchmark.md"),
        [pdf](PDFExportPreset, CancellationToken) -> QCoro::Task<QByteArray> { co_return pdf; }, [] {}, services);
    preview.resize(1440, 900);
    QElapsedTimer timer;
    timer.start();
    preview.show();
    bool forced = false;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        PDFDocumentArea *area = preview.documentArea();
        if (area && eagerRail && !forced) {
            PDFPagesRailModel *rail = area->railModel();
            rail->setDocument(preview.model().currentDocument());
            for (int i = 0; i < rail->rowCount(); ++i)
                rail->index(i).data(Qt::DecorationRole);
            forced = true;
        }
        if (area && area->pageView()->renderCount() > 0 && area->railModel()->renderedCount() > 0)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    *rendered = preview.documentArea() ? preview.documentArea()->railModel()->renderedCount() : -1;
    return ms;
}

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    Platform::UserDefaults defaults(scratch.filePath(QStringLiteral("defaults.json")));

    PDFExporter exporter;
    const QByteArray pdf = Bench::run(exporter.renderPDF(
        Bench::paginatedDocument(200), std::nullopt, PDFExportPreset(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard)));
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument probe;
    probe.load(&buffer);
    std::printf("document: %d pages, %lld bytes\n", probe.pageCount(), static_cast<long long>(pdf.size()));

    int lazyRendered = 0, eagerRendered = 0;
    const double lazy = Bench::medianMs(5, [&] { timeToFirstPage(pdf, defaults, false, &lazyRendered); });
    const double eager = Bench::medianMs(5, [&] { timeToFirstPage(pdf, defaults, true, &eagerRendered); });
    std::printf("%-34s %10s %12s\n", "time to first page shown", "ms", "thumbnails");
    std::printf("%-34s %10.1f %12d\n", "rail rendered lazily (built)", lazy, lazyRendered);
    std::printf("%-34s %10.1f %12d\n", "every thumbnail first (peer)", eager, eagerRendered);
    std::printf("ratio built / peer: %.2f\n", lazy / eager);
    return 0;
}
