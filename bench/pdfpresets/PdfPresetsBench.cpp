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

class PresetBench {
public:
    PresetBench(QString markdown, Platform::UserDefaults &defaults)
        : m_preview(QStringLiteral("Field notes.md"),
                    ReaderWindowViewController::pdfRender(QStringLiteral("Field notes"), std::nullopt, std::move(markdown),
                                                          std::make_shared<PDFExporter>()),
                    [] {}, services(defaults)) {
        m_preview.resize(1400, 900);
        m_preview.show();
        m_paper = m_preview.findChild<QComboBox *>(QStringLiteral("pdfPaperPicker"));
        m_margins = m_preview.findChild<QComboBox *>(QStringLiteral("pdfMarginsPicker"));
        if (!m_paper || !m_margins || !waitShown())
            std::fprintf(stderr, "the preview never showed its first PDF\n");
    }

    // From one margin switch to its PDF shown.
    double single() {
        QElapsedTimer timer;
        timer.start();
        choose(m_margins, 1 - m_margins->currentIndex());
        waitShown();
        return timer.nsecsElapsed() / 1e6;
    }

    // Paper, margins, paper again, `gapMs` apart: from the last switch to the last preset shown.
    double threeSwitches(int gapMs) {
        const int paper = m_paper->currentIndex();
        choose(m_paper, 1 - paper);
        pause(gapMs);
        choose(m_margins, 1 - m_margins->currentIndex());
        pause(gapMs);
        QElapsedTimer timer;
        timer.start();
        choose(m_paper, paper);
        waitShown();
        return timer.nsecsElapsed() / 1e6;
    }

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
        std::vector<double> one, atOnce, spaced;
        for (int i = 0; i < kRuns; ++i) {
            one.push_back(bench.single());
            atOnce.push_back(bench.threeSwitches(0));
            spaced.push_back(bench.threeSwitches(150));
        }
        const double o = Bench::median(one), a = Bench::median(atOnce), s = Bench::median(spaced);
        std::printf("%-10d %11.0f ms %19.0f ms %7.2fx %19.0f ms %7.2fx\n", sections, o, a, a / o, s, s / o);
        std::fflush(stdout);
    }
    return 0;
}
