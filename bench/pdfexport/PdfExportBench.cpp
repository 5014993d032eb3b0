// Time to PDF of generated documents of about 1, 15 and 90 A4 pages: PDFExporter (laid out once,
// cut at block, row and code-line boundaries, composed) side by side with the engine's own
// paginated printToPdf of the same page, loaded the same way, in the same run.
#include "BenchDocuments.h"
#include "BenchPdf.h"
#include "BenchSupport.h"
#include "BenchTask.h"
#include "HTMLTemplate.h"
#include "RenderCustomization.h"
#include "pdf/PdfOffscreenView.h"
#include "web/WebEngineSetup.h"


#include <QApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {



struct Timing {
    double ms;
    int pages;
};

template <typename F>
Timing timeOnce(F &&render, const QString &html) {
    QElapsedTimer clock;
    clock.start();
    const QByteArray pdf = Bench::run(render(html));
    return Timing{double(clock.nsecsElapsed()) / 1e6, Bench::pageCount(pdf)};
}

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    constexpr int kRuns = 3;

    // Warm-up: the first page of the process starts the engine's processes.
    timeOnce(Bench::exporterRender, Bench::paginatedDocument(1));
    timeOnce(Bench::enginePrint, Bench::paginatedDocument(1));

    std::printf("%-9s %12s %8s %12s %8s %8s\n", "sections", "exporter ms", "pages", "engine ms", "pages", "ratio");
    for (const int sections : {1, 15, 90}) {
        const QString html = Bench::paginatedDocument(sections);
        std::vector<double> ours, theirs;
        int ourPages = 0, theirPages = 0;
        for (int i = 0; i < kRuns; ++i) {
            const Timing a = timeOnce(Bench::exporterRender, html);
            const Timing b = timeOnce(Bench::enginePrint, html);
            ours.push_back(a.ms);
            theirs.push_back(b.ms);
            ourPages = a.pages;
            theirPages = b.pages;
        }
        const double o = Bench::median(ours), t = Bench::median(theirs);
        std::printf("%-9d %12.0f %8d %12.0f %8d %7.2fx\n", sections, o, ourPages, t, theirPages, o / t);
        std::fflush(stdout);
    }
    return 0;
}
