// Cutting and composing a printed tall page: linear in the document's size.
#include "pdf/PdfComposer.h"
#include "pdf/PdfOffscreenView.h"
#include "pdf/PdfSliceCutter.h"
#include "pdf/TallPagePrint.h"
#include "web/WebEngineSetup.h"

#include "BenchTask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <map>
#include <exception>
#include <optional>

using namespace Platform;

namespace {

// Height of page consumed by one sheet, at the 595 width the page is printed with. Shrinking a
// slice from 595.28 to the 523.28 between the margins must make it exactly 769.89 tall, so it
// takes 769.89 * 1.1376, about 875.8. The same numbers appear in the compose call below and have
// to change together.
constexpr double kPageHeightPx = 769.89 * 595.28 / 523.28;

// The output depends on `pages` alone, so sizes stay comparable between runs. Of every nine
// blocks, one is a table, one is code and seven are paragraphs; `n` runs on across blocks to vary
// the words.
QString document(int pages) {
    static const char *words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "cedar", "river", "stone",
                                  "harbor", "meadow", "willow", "amber", "field", "cloud", "maple"};
    QString body;
    int n = 0;
    // About five blocks per page: paragraphs, a table, a code block.
    for (int block = 0; block < pages * 5; ++block) {
        if (block % 9 == 4) {
            body += QStringLiteral("<table>");
            for (int r = 0; r < 6; ++r) {
                // Two statements, because two `n++` among the arguments of one call would have no
                // fixed order.
                const QString first = QLatin1String(words[n++ % 15]);
                const QString second = QLatin1String(words[n++ % 15]);
                body += QStringLiteral("<tr><td>row %1</td><td>%2 %3</td></tr>").arg(r).arg(first, second);
            }
            body += QStringLiteral("</table>");
        } else if (block % 9 == 7) {
            body += QStringLiteral("<pre><code><span class=k>int</span> f%1() {\n    return %1;\n}</code></pre>").arg(block);
        } else {
            body += QStringLiteral("<p>");
            // A step of 7 shares no factor with the 15 words, so each appears once before the
            // sequence repeats: 0, 7, 14, 6, 13 and so on.
            for (int w = 0; w < 70; ++w)
                body += QString::fromLatin1(words[(n++ * 7) % 15]) + QLatin1Char(' ');
            body += QStringLiteral("</p>");
        }
    }
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=utf-8><style>"
                          "body{margin:0;font:15px/1.5 'DejaVu Sans',sans-serif}.markdown-body{padding:32px}"
                          "td{border:1px solid #ccc;padding:5px 10px}pre{background:#f6f8fa;padding:10px}"
                          ".k{color:#d73a49}</style></head><body><article class=markdown-body>") +
           body + QStringLiteral("</article></body></html>");
}

struct Result {
    int slices = 0;
    // `reparseMs` stays -1 when that pass is not asked for. `cutMs` and `composeMs` are the best
    // round's; the parse and half times are the last round's, so they need not add up to `cutMs`.
    double printMs = 0, cutMs = 0, composeMs = 0, reparseMs = -1, parseMs = 0, firstHalfMs = 0, secondHalfMs = 0;
    qsizetype tallBytes = 0, outBytes = 0;
};

Result measure(int pages, bool reparse) {
    PdfOffscreenView view(QSize(595, 842));
    bool loaded = false;
    // Connected before the load starts, so the signal cannot be missed.
    QObject::connect(&view, &PdfOffscreenView::loadFinished, [&](bool) { loaded = true; });
    view.loadPage(document(pages), std::nullopt);
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const QVariant h = Bench::run(view.evaluate(QStringLiteral("document.documentElement.scrollHeight")));
    const double height = h.toDouble();
    Result r;
    QElapsedTimer timer;
    // Started only now, which keeps loading and measuring the page out of the print time.
    timer.start();
    PdfTallPage tall = Bench::run(TallPagePrint::print(view, 595, height));
    r.printMs = double(timer.nsecsElapsed()) / 1e6;
    r.tallBytes = tall.strips.front().pdf.size();

    std::vector<std::pair<double, double>> slices;
    // Cuts at a fixed step, ignoring block boundaries. A height of 2000 gives tops 0, 875.8 and
    // 1751.6, and the last slice ends at 2001 instead of a full step on.
    for (double top = 0; top < height; top += kPageHeightPx)
        slices.emplace_back(top, std::min(height + 1, top + kPageHeightPx));
    r.slices = int(slices.size());

    // The best of three runs: the machine is shared.
    QList<QByteArray> cut;
    r.cutMs = r.composeMs = 1e18;
    for (int round = 0; round < 3; ++round) {
        // Without this, later rounds would compose the earlier rounds' slices as well.
        cut.clear();
        timer.restart();
        {
            // One cutter serves all slices of a round. The braces end its life before `cutMs` is
            // read, so that time covers construction, cutting and destruction.
            PdfSliceCutter cutter(tall);
            r.parseMs = double(timer.nsecsElapsed()) / 1e6;
            QElapsedTimer half;
            half.start();
            for (size_t i = 0; i < slices.size(); ++i) {
                // With five slices the halves are two and three. Similar times per slice mean that
                // a cut costs no more far down the page than near its top.
                if (i == slices.size() / 2) {
                    r.firstHalfMs = double(half.nsecsElapsed()) / 1e6;
                    half.restart();
                }
                cut.push_back(cutter.cut(slices[i].first, slices[i].second));
            }
            r.secondHalfMs = double(half.nsecsElapsed()) / 1e6;
        }
        r.cutMs = std::min(r.cutMs, double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QByteArray composed =
            PdfComposer::compose(cut, QRectF(0, 0, 595.28, 841.89), QRectF(36, 36, 523.28, 769.89));
        r.composeMs = std::min(r.composeMs, double(timer.nsecsElapsed()) / 1e6);
        r.outBytes = composed.size();
    }

    // The costly alternative for comparison: a new cutter, and so a new parse, for each slice.
    // Timed once, with the results thrown away.
    if (reparse) {
        timer.restart();
        for (const auto &[top, bottom] : slices)
            (void)PdfSliceCutter(tall).cut(top, bottom);
        r.reparseMs = double(timer.nsecsElapsed()) / 1e6;
    }
    return r;
}

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    std::printf("%6s %7s %9s %9s %11s %12s %10s %10s\n", "pages", "slices", "print ms", "cut ms", "compose ms",
                "reparse ms", "tall KB", "out KB");
    std::map<int, Result> results;
    for (int pages : {50, 100, 200}) {
        const Result r = measure(pages, true);
        results[pages] = r;
        std::printf("%6d %7d %9.0f %9.0f %11.0f %12.0f %10lld %10lld\n", pages, r.slices, r.printMs, r.cutMs,
                    r.composeMs, r.reparseMs, (long long)r.tallBytes / 1024, (long long)r.outBytes / 1024);
        std::printf("       (parse %.0f ms, first half of the slices %.0f ms, second half %.0f ms)\n", r.parseMs,
                    r.firstHalfMs, r.secondHalfMs);
    }
    // Both sizes must stay in the loop above: for a missing key `operator[]` would insert a Result
    // of zero times, and the ratios would divide by them.
    const Result &a = results[100], &b = results[200];
    std::printf("cut 200 / cut 100: %.2f (2.0 is linear)\n", b.cutMs / a.cutMs);
    std::printf("cut+compose 200 / 100: %.2f\n", (b.cutMs + b.composeMs) / (a.cutMs + a.composeMs));
    std::printf("re-parse per slice / culled cut at 200 pages: %.1f\n", b.reparseMs / b.cutMs);
    return 0;
}
