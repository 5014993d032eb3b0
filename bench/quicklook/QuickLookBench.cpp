// The quick previewer's time to ready: a new preview window of a Markdown file (controller, view
// and window made, the file read, rendered and loaded) until the page reports itself rendered, side by side in one
// run with the bare engine (a plain view, its own off-the-record profile) loading the core's full
// page of the same file from a file.
#include "BenchSupport.h"
#include "BenchWait.h"
#include "MarkdownRenderer.h"
#include "PageReadyMark.h"
#include "PreviewViewController.h"
#include "web/PreviewHostWindow.h"
#include "web/WebEngineSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bench::waitFor;

// Sections of prose; every `codeEvery`-th carries a code block, and with `rich` the note also
// has formulas and one diagram.
QString note(int bytes, int codeEvery, bool rich) {
    static const char *words[] = {"ledger", "orchard", "signal", "harbour", "lantern", "copper", "valley", "thread",
                                  "glacier", "archive", "compass", "meadow", "quarry", "beacon", "saddle", "timber"};
    QString text = QStringLiteral("# Field notes\n\n");
    for (int section = 1; text.size() < bytes; ++section) {
        text += QStringLiteral("## Part %1\n\n").arg(section);
        for (int w = 0; w < 90; ++w)
            text += QString::fromLatin1(words[(section * 5 + w * 3) % 16]) + (w % 15 == 14 ? QStringLiteral(". ") : QStringLiteral(" "));
        text += QStringLiteral("\n\n");
        if (codeEvery > 0 && section % codeEvery == 0)
            text += QStringLiteral("```js\nfunction sum(list) {\n  return list.reduce((a, b) => a + b, 0);\n}\n```\n\n");
        if (rich)
            text += QStringLiteral("With $a^2 + b^2 = c^2$ the rest follows.\n\n");
        if (rich && section == 3)
            text += QStringLiteral("```mermaid\nflowchart LR\n  Open --> Read --> Render --> Ready\n```\n\n");
    }
    return text;
}

class QuickLookBench {
public:
    QuickLookBench() : m_bareProfile(new QWebEngineProfile(&m_owner)) {}

    // A new preview window of the file, as CorvaneQL makes and presents it, until its page is ready.
    double previewOnce(const QString &file) {
        QElapsedTimer timer;
        timer.start();
        auto controller = std::make_unique<PreviewViewController>(
            Platform::SystemBeep::standard(), Platform::PageAppearance::light, Platform::Clipboard::standard());
        PreviewViewController *previewer = controller.get();
        // The view exists before the window asks for it, so the mark is in place before the load.
        previewer->view();
        bool ready = false;
        watchReady(previewer->page(), &ready);
        Platform::PreviewHostWindow window(std::move(controller));
        window.present(QUrl::fromLocalFile(file));
        if (!waitFor([&] { return ready; }))
            std::fprintf(stderr, "quick previewer timed out\n");
        const double ms = timer.nsecsElapsed() / 1e6;
        m_size = window.size();
        return ms;
    }

    // A new plain view of the same page, saved as a file beforehand, until it is ready.
    double bareOnce(const QString &pageFile) {
        QElapsedTimer timer;
        timer.start();
        QWebEngineView view;
        view.setPage(new QWebEnginePage(m_bareProfile, &view));
        bool ready = false;
        watchReady(view.page(), &ready);
        // The size the preview window took on this screen.
        view.resize(m_size);
        view.show();
        view.page()->load(QUrl::fromLocalFile(pageFile));
        if (!waitFor([&] { return ready; }))
            std::fprintf(stderr, "bare engine timed out\n");
        return timer.nsecsElapsed() / 1e6;
    }

private:
    static void watchReady(QWebEnginePage *page, bool *ready) {
        Bench::installReadyMark(page);
        QObject::connect(page, &QWebEnginePage::titleChanged, page, [ready](const QString &title) {
            if (title.startsWith(QLatin1String("ready:")))
                *ready = true;
        });
    }

    QObject m_owner;
    QWebEngineProfile *m_bareProfile;
    QSize m_size{900, 1100};
};

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QuickLookBench bench;

    struct Case {
        const char *label;
        QString markdown;
        int runs;
    };
    const Case cases[] = {{"1 KB note", note(1000, 0, false), 9},
                          {"20 KB prose and code", note(20'000, 3, false), 7},
                          {"20 KB code, diagram, maths", note(20'000, 3, true), 7},
                          {"1 MB document", note(1'000'000, 3, false), 3}};

    int serial = 0;
    // Each run previews a file of its own: a page loaded again unchanged is served from caches.
    auto write = [&](const QString &markdown, QString *pageFile) {
        ++serial;
        const QString text = markdown + QStringLiteral("\nRun %1.\n").arg(serial);
        const QString file = dir.filePath(QStringLiteral("note-%1.md").arg(serial));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(text.toUtf8());
        // The bare engine's page: the core's page of the same text, as the previewer renders it.
        const QString page = MarkdownRenderer::render(text, QStringLiteral("note"), RenderCustomization::none(), std::nullopt);
        *pageFile = dir.filePath(QStringLiteral("note-%1.html").arg(serial));
        QFile html(*pageFile);
        html.open(QIODevice::WriteOnly);
        html.write(page.toUtf8());
        return file;
    };

    // Warm-up: the first page of the process starts the engine's processes.
    {
        QString pageFile;
        const QString file = write(cases[0].markdown, &pageFile);
        bench.previewOnce(file);
        bench.bareOnce(pageFile);
    }
    std::printf("%-28s %9s %12s %10s %12s %7s\n", "document", "size", "previewer", "min", "bare engine", "ratio");
    for (const Case &c : cases) {
        std::vector<double> ours, bare;
        for (int i = 0; i < c.runs; ++i) {
            QString pageFile;
            const QString file = write(c.markdown, &pageFile);
            ours.push_back(bench.previewOnce(file));
            bare.push_back(bench.bareOnce(pageFile));
        }
        const double o = Bench::median(ours), b = Bench::median(bare);
        std::printf("%-28s %6.0f KB %9.1f ms %7.1f ms %9.1f ms %6.2fx\n", c.label, c.markdown.toUtf8().size() / 1024.0,
                    o, *std::min_element(ours.begin(), ours.end()), b, o / b);
        std::fflush(stdout);
    }
    return 0;
}
