// Memory and speed of the PDF preview's pages rail scrolled end to end over a 1,000-page
// document: the rail as built (thumbnails held within their byte bound) side by side with the
// same rail holding every thumbnail it painted (the bound lifted), at device pixel ratio 1 and 2.
#include "CorvanePDFPreview/CorvanePDFPreview.h"
#include "CorvanePDFPreview/PDFDocumentArea.h"
#include "CorvanePDFPreview/PDFPagesRailModel.h"
#include "desktop/Alerts.h"
#include "desktop/FileDialogs.h"
#include "desktop/RevealInFileManager.h"
#include "foundation/UserDefaults.h"
#include "web/WebEngineSetup.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

namespace {

// Builds a PDF of count pages in memory. Each page carries a frame and its own number, so no two
// thumbnails show the same picture.
QByteArray pdfWithPages(int count) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point, so the drawing below shares the page's 595
    // x 842 scale: the frame at 20 with width 555 ends at 575, which leaves 20 points on the right
    // as on the left.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point, {}, QPageSize::ExactMatch));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(48);
    painter.setFont(font);
    for (int i = 0; i < count; ++i) {
        // The writer is already on a page when painting begins, so 1,000 pages take 999 calls; a
        // call for the first page as well would put a blank one in front.
        if (i > 0)
            writer.newPage();
        painter.drawRect(QRectF(20, 20, 555, 802));
        painter.drawText(QRectF(0, 0, 595, 842), Qt::AlignCenter, QString::number(i + 1));
    }
    // Ending the painter finishes the PDF, cross-reference table and trailer included, so it must
    // come before the bytes are returned.
    painter.end();
    return bytes;
}

// Resident memory of the process, in kB.
long residentKB() {
    QFile status(QStringLiteral("/proc/self/status"));
    // Gives -1 if the file can't be opened or has no VmRSS line.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   51200 kB" loses its six-character label, is trimmed, and yields its
    // first field, 51200.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One scroll's figures. They stay at zero if the document did not show before the deadline.
struct Result {
    double msPerStep = 0;
    // The peak over all steps, where held is the count after the last step only.
    qsizetype mostHeldBytes = 0;
    int held = 0;
    long residentGrowthKB = 0;
};

Result scrollEndToEnd(const QByteArray &pdf, Platform::UserDefaults &defaults, qreal ratio, bool bounded) {
    CorvanePDFPreview::Services services;
    services.defaults = &defaults;
    services.fileDialogs = Platform::FileDialogs::standard();
    services.alerts = Platform::Alerts::standard();
    services.reveal = Platform::RevealInFileManager::standard();
    CorvanePDFPreview preview(
        QStringLiteral("Benchmark.md"),
        [pdf](PDFExportPreset, CancellationToken) -> QCoro::Task<QByteArray> { co_return pdf; }, [] {}, services);
    preview.resize(1440, 900);
    preview.show();
    // Until the document shows and the rail has painted its first screenful.
    QDeadlineTimer deadline(60000);
    // The 1000 must match the page count main passes to pdfWithPages; with another count the wait
    // would run to its deadline and the result would stay zero.
    const auto shown = [&] {
        PDFDocumentArea *area = preview.documentArea();
        return area && area->railModel()->rowCount() == 1000 && area->railModel()->renderedCount() > 0;
    };
    while (!shown() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Result result;
    if (!shown())
        return result;
    PDFDocumentArea *area = preview.documentArea();
    PDFPagesRailModel *model = area->railModel();
    // The ratio is set and the rail repainted before the memory baseline is read, so that the
    // growth covers the scroll and not this setup.
    model->setDevicePixelRatio(ratio);
    if (!bounded)
        model->setCacheLimit(std::numeric_limits<qsizetype>::max());
    QScrollBar *scroll = area->rail()->verticalScrollBar();
    area->rail()->repaint();
    const long before = residentKB();
    QElapsedTimer timer;
    timer.start();
    int steps = 0;
    // Moves one page step at a time and paints the bottom exactly once: with a page step of 800
    // and a maximum of 2000 it stops at 0, 800, 1600 and 2000, four steps. A rail with nothing to
    // scroll still counts one step, so the division below is never by zero.
    for (int at = 0;; at = std::min(at + scroll->pageStep(), scroll->maximum())) {
        scroll->setValue(at);
        // Paints at once; a plain update would wait for the event loop, which does not run inside
        // this loop.
        area->rail()->repaint();
        ++steps;
        result.mostHeldBytes = std::max(result.mostHeldBytes, model->cachedBytes());
        if (at == scroll->maximum())
            break;
    }
    result.msPerStep = timer.nsecsElapsed() / 1e6 / steps;
    result.held = model->renderedCount();
    // Read while the preview is still alive, so the thumbnails it holds count.
    result.residentGrowthKB = residentKB() - before;
    return result;
}

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    Platform::UserDefaults defaults(scratch.filePath(QStringLiteral("defaults.json")));
    const QByteArray pdf = pdfWithPages(1000);
    std::printf("document: 1000 pages, %lld bytes; bound %lld bytes\n", static_cast<long long>(pdf.size()),
                static_cast<long long>(PDFPagesRailModel::defaultCacheLimit));
    std::printf("%-5s %-26s %10s %14s %8s %14s\n", "ratio", "rail", "ms/step", "most held MB", "held", "RSS growth MB");
    // One scroll first that counts for nothing: the first preview of a process pays for fonts,
    // caches and the allocator's first growth.
    scrollEndToEnd(pdf, defaults, 1.0, true);
    for (const qreal ratio : {1.0, 2.0}) {
        // Index 0 is the bounded rail and index 1 the peer, although the peer runs first.
        Result results[2];
        for (const bool bounded : {false, true}) {
            const Result r = scrollEndToEnd(pdf, defaults, ratio, bounded);
            results[bounded ? 0 : 1] = r;
            std::printf("%-5.0f %-26s %10.2f %14.1f %8d %14.1f\n", ratio,
                        bounded ? "bounded (built)" : "every thumbnail (peer)", r.msPerStep,
                        r.mostHeldBytes / 1048576.0, r.held, r.residentGrowthKB / 1024.0);
        }
        std::printf("ratio %.0f: built / peer time per step %.2f, most held %.2f\n", ratio,
                    results[0].msPerStep / results[1].msPerStep,
                    double(results[0].mostHeldBytes) / double(results[1].mostHeldBytes));
    }
    return 0;
}
