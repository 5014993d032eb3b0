// The PDF preview of a document through the reader window's closure over the real exporter: the
// time from the last of three quick preset switches (paper, margins, paper) to its PDF shown,
// side by side in one run with the time from a single switch to its PDF shown.
#include "BenchSupport.h"
#include "BenchWait.h"
#include "CorvanePDFPreview/CorvanePDFPreview.h"
#include "CorvanePDFPreview/CorvanePDFPreviewModel.h"
#include "CorvanePDFPreview/PDFDocumentArea.h"
#include "document/ReaderWindowViewController.h"
#include "foundation/UserDefaults.h"
#include "PDFPreviewRendering.h"
#include "pdf/PDFExporter.h"
#include "web/WebEngineSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Bench::pause;
using Bench::waitFor;

using Paper = PDFExportPreset::Paper;
using Margins = PDFExportPreset::Margins;

// Sections of prose with a code block each: several A4 pages per ten sections.
QString document(int sections) {
    QString text = QStringLiteral("# Field notes\n\n");
    for (int i = 1; i <= sections; ++i) {
        text += QStringLiteral("## Section %1\n\n").arg(i);
        for (int p = 0; p < 3; ++p)
            text += QStringLiteral("Paragraph %1.%2 of the notes, long enough to wrap across the width of the page "
                                   "more than once when it is laid out on paper.\n\n")
                        .arg(i)
                        .arg(p);
        text += QStringLiteral("```cpp\nint total(int a, int b) {\n    return a + b;\n}\n```\n\n");
    }
    return text;
}

// The real exporter, noting when each render of the preview begins its off-screen work.
class TimedExporter : public PDFPreviewRendering {
public:
    using PDFPreviewRendering::renderPDF;
    QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset) override {
        return renderPDF(std::move(html), std::move(sourceURL), preset, CancellationToken());
    }
    QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset,
                                      CancellationToken token) override {
        starts.push_back(clock.nsecsElapsed() / 1e6);
        auto rendering = m_exporter.renderPDF(std::move(html), std::move(sourceURL), preset, token);
        co_return co_await std::move(rendering);
    }
    QElapsedTimer clock;
    std::vector<double> starts;

private:
    PDFExporter m_exporter;
};

class PresetBench {
public:
    PresetBench(QString markdown, Platform::UserDefaults &defaults)
        : m_exporter(std::make_shared<TimedExporter>()),
          m_preview(QStringLiteral("Field notes.md"),
                    ReaderWindowViewController::pdfRender(QStringLiteral("Field notes"), std::nullopt, std::move(markdown),
                                                          m_exporter),
                    [] {}, services(defaults)) {
        m_exporter->clock.start();
        m_preview.resize(1400, 900);
        m_preview.show();
        m_paper = m_preview.findChild<QComboBox *>(QStringLiteral("pdfPaperPicker"));
        m_margins = m_preview.findChild<QComboBox *>(QStringLiteral("pdfMarginsPicker"));
        if (!m_paper || !m_margins || !waitShown())
            std::fprintf(stderr, "the preview never showed its first PDF\n");
    }

    // From one margin switch to its PDF shown.
    double single() {
        return untilShown([&] { choose(m_margins, 1 - m_margins->currentIndex()); });
    }

    // Paper, margins, paper again, `gapMs` apart: from the last switch to the last preset shown.
    double threeSwitches(int gapMs) {
        const int paper = m_paper->currentIndex();
        choose(m_paper, 1 - paper);
        pause(gapMs);
        choose(m_margins, 1 - m_margins->currentIndex());
        pause(gapMs);
        return untilShown([&] { choose(m_paper, paper); });
    }

    // Since the last call: the median delay from the last switch to the newest render's start.
    double startDelay() { return take(m_startDelays); }


private:
    static CorvanePDFPreview::Services services(Platform::UserDefaults &defaults) {
        CorvanePDFPreview::Services s;
        s.defaults = &defaults;
        return s;
    }
    // As the picker does when the user chooses an entry.
    static void choose(QComboBox *box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // From the switch to its PDF shown; also notes how long after the switch the newest render's
    // off-screen work began (the wait for a superseded render to end, and the Markdown render).
    double untilShown(const std::function<void()> &lastSwitch) {
        QElapsedTimer timer;
        timer.start();
        const double at = m_exporter->clock.nsecsElapsed() / 1e6;
        const size_t startsBefore = m_exporter->starts.size();
        lastSwitch();
        waitShown();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (m_exporter->starts.size() > startsBefore)
            m_startDelays.push_back(m_exporter->starts.back() - at);
        return ms;
    }
    // The current request's PDF is shown.
    bool waitShown() {
        const bool shown = waitFor([&] {
            CorvanePDFPreviewModel &model = m_preview.model();
            return model.content() == CorvanePDFPreviewModel::Content::showing && m_preview.documentArea() &&
                   model.rendered() && model.rendered()->request == model.currentRequest();
        });
        if (!shown)
            std::fprintf(stderr, "timed out waiting for the PDF\n");
        return shown;
    }

    static double take(std::vector<double> &values) {
        const double m = values.empty() ? -1 : Bench::median(values);
        values.clear();
        return m;
    }

    std::shared_ptr<TimedExporter> m_exporter;
    std::vector<double> m_startDelays;
    CorvanePDFPreview m_preview;
    QComboBox *m_paper = nullptr;
    QComboBox *m_margins = nullptr;
};

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    constexpr int kRuns = 5;

    std::printf("%-10s %14s %22s %8s %22s %8s\n", "sections", "one switch", "3 switches at once", "ratio",
                "3 switches 150 ms", "ratio");
    for (const int sections : {20, 90, 360}) {
        PresetBench bench(document(sections), defaults);
        bench.single(); // warm-up
        std::vector<double> one, atOnce, spaced, oneDelay, atOnceDelay, spacedDelay;
        for (int i = 0; i < kRuns; ++i) {
            one.push_back(bench.single());
            oneDelay.push_back(bench.startDelay());
            atOnce.push_back(bench.threeSwitches(0));
            atOnceDelay.push_back(bench.startDelay());
            spaced.push_back(bench.threeSwitches(150));
            spacedDelay.push_back(bench.startDelay());
        }
        const double o = Bench::median(one), a = Bench::median(atOnce), s = Bench::median(spaced);
        std::printf("%-10d %11.0f ms %19.0f ms %7.2fx %19.0f ms %7.2fx\n", sections, o, a, a / o, s, s / o);
        std::printf("%-10s %11.0f ms %19.0f ms %8s %19.0f ms   (switch to the newest render's start)\n", "",
                    Bench::median(oneDelay), Bench::median(atOnceDelay), "", Bench::median(spacedDelay));
        std::fflush(stdout);
    }
    return 0;
}
