// Time to PDF of generated documents of about 1, 15, 90 and 360 A4 pages: PDFExporter (laid out
// once, cut at block, row and code-line boundaries, composed) side by side with the engine's own
// paginated printToPdf of the same page, loaded the same way, in the same run; and which page
// libraries the print page ran.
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

// The page libraries that ran on the print page (the exporter's off-screen view, loaded the same way).
QString librariesRun(const QString &html) {
    auto probe = [](QString page) -> QCoro::Task<QString> {
        Platform::PdfOffscreenView view(QSize(595, 842));
        QCoro::Task<void> loading = Bench::loadUntilReady(view, page);
        co_await loading;
        QCoro::Task<QVariant> asking = view.evaluate(QStringLiteral(
            "['highlight.js', typeof hljs, 'mermaid', typeof mermaid, 'MathJax', typeof (window.MathJax && MathJax.startup)]"
            ".join(' ')"));
        const QVariant libraries = co_await asking;
        co_return libraries.toString();
    };
    return Bench::run(probe(html));
}

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    constexpr int kRuns = 3;

    // Warm-up: the first page of the process starts the engine's processes.
    timeOnce(Bench::exporterRender, Bench::paginatedDocument(1));
    timeOnce(Bench::enginePrint, Bench::paginatedDocument(1));

    std::printf("libraries run on the print page of the benchmark's document: %s\n",
                qPrintable(librariesRun(Bench::paginatedDocument(1))));
    std::printf("of a page with a diagram and a formula: %s\n",
                qPrintable(librariesRun(HTMLTemplate::build(
                    QStringLiteral("<p>With $a^2$.</p><div class=\"mermaid\">graph TD; A-->B</div>"),
                    QStringLiteral("Mixed"), RenderCustomization::none()))));
    std::printf("%-9s %12s %8s %12s %8s %8s\n", "sections", "exporter ms", "pages", "engine ms", "pages", "ratio");
    for (const int sections : {1, 15, 90, 360}) {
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
