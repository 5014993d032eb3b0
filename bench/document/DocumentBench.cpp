// The live preview against the bare engine loading the same page from a file, and the cost of
// one keystroke in the editor with the live preview wired in.
#include "BenchSupport.h"
#include "BenchWait.h"
#include "FrameSort.h"
#include "CorvaneTypography.h"
#include "MarkdownRenderer.h"
#include "PageReadyMark.h"
#include "document/DocumentModel.h"
#include "document/EditorViewController.h"
#include "document/PreviewWebViewController.h"
#include "document/SourceTextView.h"
#include "tests/support/DocumentTestServices.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"
#include "web/WebEngineSetup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QPlainTextDocumentLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>
#include <optional>
#include <utility>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The page's own account of its load: when the response had arrived and when the document was
// parsed, in ms from the navigation's start.
struct PageTiming {
    // Milliseconds; -1 means that no figure came back, so a negative median in the printed table
    // points to missing data and not to a fast load.
    double responseEnd = -1, domContentLoaded = -1;
};

// Runs a short script in the page and turns the event loop until the answer arrives, because
// runJavaScript returns at once and delivers its value through a callback. Gives the default pair
// of -1 when no answer comes within ten seconds or the answer is not a list of two.
PageTiming pageTiming(QWebEnginePage *page) {
    std::optional<QVariant> result;
    page->runJavaScript(QStringLiteral("(function(){const n=performance.getEntriesByType('navigation')[0];"
                                       "return n?[n.responseEnd,n.domContentLoadedEventEnd]:[-1,-1];})()"),
                        QWebEngineScript::ApplicationWorld, [&](const QVariant &v) { result = v; });
    QElapsedTimer timer;
    timer.start();
    while (!result && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QVariantList values = result ? result->toList() : QVariantList();
    if (values.size() != 2)
        return {};
    return {values[0].toDouble(), values[1].toDouble()};
}

using Bench::waitFor;

// The same size and seed give the same text, so runs can be compared. Whole blocks are added until
// the size is reached, so the result runs over by up to one block plus the title; the text is
// plain ASCII, so characters and UTF-8 bytes agree.
QString prose(int bytes, int seed) {
    static const char *words[] = {"the", "river", "stone", "harbor", "meadow", "willow", "amber", "field",
                                  "cloud", "maple", "notes", "reader", "quiet", "paper", "light", "morning"};
    QString text;
    int n = seed;
    int block = 0;
    while (text.size() < bytes) {
        // Blocks 0, 12 and 24 open sections 1, 2 and 3.
        if (block % 12 == 0)
            text += QStringLiteral("## Section %1\n\n").arg(block / 12 + 1);
        // Blocks 3, 10, 17 and so on are lists, the others paragraphs.
        if (block % 7 == 3) {
            for (int i = 0; i < 4; ++i)
                text += QStringLiteral("- item %1 with *emphasis* and `code`\n").arg(i);
            text += QLatin1Char('\n');
        } else {
            // 7 and 16 share no factor, so all sixteen words appear before the order repeats: n =
            // 1, 2, 3 picks indexes 7, 14, 5. A full stop follows words 12, 25, 38 and 51, counted
            // from 0, which leaves eight words without one at the end.
            for (int w = 0; w < 60; ++w)
                text += QString::fromLatin1(words[(n++ * 7) % 16]) + (w % 13 == 12 ? QStringLiteral(". ") : QStringLiteral(" "));
            text += QStringLiteral("\n\n");
        }
        ++block;
    }
    // The title is nine characters long with its two line breaks, and the callers that join
    // several pieces cut it off with mid(9); a changed title needs a changed number there.
    return QStringLiteral("# Notes\n\n") + text;
}

// Prose and code blocks only: no diagram, no formulas.
QString proseAndCode() {
    QString text = QStringLiteral("# Working notes\n\n");
    int part = 0;
    while (text.size() < 20 * 1024) {
        // The part number is the seed, so neighbouring pieces start at different words and are not
        // copies of one another.
        text += prose(1200, part).mid(9);
        text += QStringLiteral("```python\ndef total(values):\n    result = 0\n    for value in values:\n"
                               "        result += value\n    return result\n```\n\n");
        ++part;
    }
    return text;
}

QString richNote() {
    QString text = QStringLiteral("# Design notes\n\n");
    int part = 0;
    while (text.size() < 20 * 1024) {
        text += prose(900, part).mid(9);
        text += QStringLiteral("```cpp\nint main(int argc, char **argv) {\n    for (int i = 0; i < argc; ++i)\n"
                               "        std::printf(\"%s\\n\", argv[i]);\n    return 0;\n}\n```\n\n");
        text += QStringLiteral("The energy is $E = mc^2$ and the sum is\n\n$$\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}$$\n\n");
        // The diagram goes into the third part alone, so the note carries its cost once, however
        // many parts the size calls for.
        if (part == 2)
            text += QStringLiteral("```mermaid\ngraph TD\n  A[Edit] --> B[Pause]\n  B --> C[Render]\n  C --> D[Ready]\n```\n\n");
        ++part;
    }
    return text;
}

struct Timing {
    double median = 0;
    double min = 0;
    double max = 0;
};

// Takes the samples by value because sorting reorders them. The list must not be empty. Nine
// samples give the fifth smallest as the median; an even number gives the upper of the two in the
// middle, so sixty give the 31st.
Timing summarize(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// Keeps three pages open side by side in one window: the live preview, a bare engine page and a
// page that uses the page scheme without the controller. A measurement notes the page's ready
// counter, starts a load and turns the event loop until the counter has gone up, so loads on one
// page must not overlap.
class DocumentBench {
public:
    // The window owns what is made here, directly or through a view. Ready marks and counters are
    // in place before the first load, since a ready event that nobody counts would leave the wait
    // to time out.
    DocumentBench() {
        m_window.resize(1280, 800);
        auto *layout = new QHBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_preview = new PreviewWebViewController(TestSupport::documentServices(), &m_window);
        layout->addWidget(m_preview);
        Bench::installReadyMark(m_preview->page());
        // A profile constructed with just a parent is off the record, so the bare engine keeps
        // nothing on disk between runs.
        m_bareProfile = new QWebEngineProfile(&m_window);
        m_bareView = new QWebEngineView(&m_window);
        m_bareView->setPage(new QWebEnginePage(m_bareProfile, m_bareView));
        layout->addWidget(m_bareView);
        Bench::installReadyMark(m_bareView->page());
        m_schemePage = new Platform::HardenedPage(nullptr, &m_window);
        auto *schemeView = new QWebEngineView(&m_window);
        schemeView->setPage(m_schemePage);
        layout->addWidget(schemeView);
        Bench::installReadyMark(m_schemePage);
        countReady(m_schemePage, &m_schemeReady);
        countReady(m_preview->page(), &m_previewReady);
        countReady(m_bareView->page(), &m_bareReady);
        m_window.show();
    }

    // Edit to ready, the pause excluded: from the end of the pause (when the preview reads the
    // text) to the page's ready event.
    double previewOnce(const QString &markdown) {
        QElapsedTimer timer;
        bool started = false;
        const int before = m_previewReady;
        // The preview calls this function when it wants the text, which is after the pause, so
        // starting the clock inside it leaves the pause out.
        m_preview->render([&] {
            timer.start();
            started = true;
            return markdown;
        });
        double startedMs = -1, loadedMs = -1;
        // The connections below end with this object when the function returns. Without it the
        // lambdas would stay on the long-lived page and write to locals that no longer exist.
        QObject context;
        QObject::connect(m_preview->page(), &QWebEnginePage::loadStarted, &context, [&] { startedMs = timer.nsecsElapsed() / 1e6; });
        QObject::connect(m_preview, &PreviewWebViewController::pageLoaded, &context, [&] { loadedMs = timer.nsecsElapsed() / 1e6; });
        // The wait also asks for `started`, so that it cannot end on a clock that is not running
        // yet.
        if (!waitFor([&] { return started && m_previewReady > before; }))
            std::fprintf(stderr, "preview timed out\n");
        // Read before pageTiming, whose own trip to the page would otherwise be counted.
        const double total = timer.nsecsElapsed() / 1e6;
        m_stages.push_back({startedMs, loadedMs, total});
        m_previewTimings.push_back(pageTiming(m_preview->page()));
        return total;
    }

    // Watches both views over the same edits and adds up their frames. The previewOnce call first
    // puts the document on show, so that the first watched edit replaces a page and does not fill
    // an empty preview.
    void countFrames(const char *name, const QString &markdown, int edits) {
        previewOnce(markdown);
        const auto pageOf = [](const QString &text) {
            return MarkdownRenderer::render(text, QStringLiteral("Preview"),
                                            CorvaneTypography::readerCustomization(RenderCustomization::none()),
                                            std::nullopt);
        };
        TestSupport::FrameCount ours, bare;
        for (int i = 0; i < edits; ++i) {
            const QString text = markdown + QStringLiteral("\n\nframe edit %1\n").arg(i);
            const int previewBefore = m_previewReady;
            ours += TestSupport::watchFrames(m_preview->webView(), [&] { m_preview->render(text); },
                                [&] { return m_previewReady > previewBefore; });
            const QString file = m_dir.filePath(QStringLiteral("frames-%1.html").arg(i));
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(pageOf(text).toUtf8());
            // QFile buffers what it writes, so the file is closed before the engine is told to
            // load it; otherwise the engine could read a cut-off page.
            out.close();
            const int bareBefore = m_bareReady;
            bare += TestSupport::watchFrames(m_bareView, [&] { m_bareView->page()->load(QUrl::fromLocalFile(file)); },
                                [&] { return m_bareReady > bareBefore; });
        }
        std::printf("%-26s %7.1f KB  %d edits: live preview %3d frames, %3d blank, %3d partly drawn;"
                    "  bare engine %3d frames, %3d blank, %3d partly drawn\n",
                    name, markdown.toUtf8().size() / 1024.0, edits, ours.frames, ours.blank, ours.partial, bare.frames,
                    bare.blank, bare.partial);
    }

    // The same page through the page scheme alone, without the controller.
    double schemeOnce(const QString &html) {
        // The HTML is finished before the clock starts, so this is the cost of delivery and
        // display without the Markdown work. The preview's own appearance is passed on to keep the
        // two pages alike.
        QElapsedTimer timer;
        const int before = m_schemeReady;
        timer.start();
        m_schemePage->loader()->load(html, std::nullopt, m_preview->appearance());
        if (!waitFor([&] { return m_schemeReady > before; }))
            std::fprintf(stderr, "page scheme timed out\n");
        return timer.nsecsElapsed() / 1e6;
    }

    // The baseline of the ratios: the engine alone loads a finished page from disk.
    double bareOnce(const QString &file) {
        QElapsedTimer timer;
        const int before = m_bareReady;
        timer.start();
        m_bareView->page()->load(QUrl::fromLocalFile(file));
        if (!waitFor([&] { return m_bareReady > before; }))
            std::fprintf(stderr, "bare engine timed out\n");
        const double total = timer.nsecsElapsed() / 1e6;
        m_bareTimings.push_back(pageTiming(m_bareView->page()));
        return total;
    }

    // `name` is both the row label and part of a file name, so it must not contain a slash.
    void comparePages(const char *name, const QString &markdown, int runs) {
        // Each side shows the same page: the one the preview makes of the edited text (reader
        // typography, no provider), from a file for the bare engine.
        const auto pageOf = [](const QString &text) {
            return MarkdownRenderer::render(text, QStringLiteral("Preview"),
                                            CorvaneTypography::readerCustomization(RenderCustomization::none()),
                                            std::nullopt);
        };
        const auto fileOf = [&](const QString &html, int i) {
            const QString file = m_dir.filePath(QStringLiteral("%1-%2.html").arg(QString::fromLatin1(name)).arg(i));
            // Closed by its destructor on return, so the page is complete on disk before the
            // caller loads it.
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(html.toUtf8());
            return file;
        };
        // One load on either side first, to keep first-use costs out of the samples. Index -1
        // keeps this file apart from those of the loop.
        previewOnce(markdown);
        bareOnce(fileOf(pageOf(markdown), -1));
        std::vector<double> ours, bare, scheme;
        // previewOnce and bareOnce add to these lists on every call, so the warm-up and any
        // earlier document have to be cleared out or they would enter the medians.
        m_stages.clear();
        m_previewTimings.clear();
        m_bareTimings.clear();
        for (int i = 0; i < runs; ++i) {
            // Each edit changes the text, as typing does.
            const QString text = markdown + QStringLiteral("\n\nedit %1\n").arg(i);
            // Rendering and writing the file happen ahead of the clocks. The bare engine and the
            // page scheme therefore start from finished HTML while the preview starts from
            // Markdown, and the ratio includes that extra work.
            const QString html = pageOf(text);
            const QString file = fileOf(html, i);
            ours.push_back(previewOnce(text));
            bare.push_back(bareOnce(file));
            scheme.push_back(schemeOnce(html));
        }
        // A preview median of 60 ms against 40 ms for the bare engine prints a ratio of 1.50;
        // above 1 the preview is slower.
        const Timing o = summarize(ours), b = summarize(bare);
        std::printf("%-26s %7.1f KB  edit->ready %7.1f ms (min %6.1f, max %6.1f)  bare engine %7.1f ms (min %6.1f)"
                    "  ratio %.2f\n",
                    name, markdown.toUtf8().size() / 1024.0, o.median, o.min, o.max, b.median, b.min,
                    o.median / b.median);
        // Where the time goes on our side.
        std::vector<double> started, loaded;
        for (const Stages &st : m_stages) {
            started.push_back(st.loadStarted);
            loaded.push_back(st.loaded);
        }
        // The medians are taken stage by stage and may come from different runs, so the gap
        // between two of them need not match any single edit.
        std::printf("%-26s            load started %6.1f ms, loaded %6.1f ms, ready %6.1f ms (medians)\n", "",
                    summarize(started).median, summarize(loaded).median, o.median);
        // These times count from the page's own navigation start and the stage times above from
        // the end of the pause, so the two sets cannot be subtracted from each other.
        const auto timingMedians = [](const std::vector<PageTiming> &timings) {
            std::vector<double> response, parsed;
            for (const PageTiming &t : timings) {
                response.push_back(t.responseEnd);
                parsed.push_back(t.domContentLoaded);
            }
            return std::pair{summarize(response).median, summarize(parsed).median};
        };
        const auto [ourResponse, ourParsed] = timingMedians(m_previewTimings);
        const auto [bareResponse, bareParsed] = timingMedians(m_bareTimings);
        std::printf("%-26s            in the page, from its navigation start: response in %6.1f ms, parsed %6.1f ms"
                    " (bare engine: %6.1f, %6.1f)\n", "", ourResponse, ourParsed, bareResponse, bareParsed);
        std::printf("%-26s            the same page through the page scheme alone %6.1f ms (ratio to bare %.2f)\n", "",
                    summarize(scheme).median, summarize(scheme).median / b.median);
        // The unedited text rendered with no page involved, to show how much of the edit->ready
        // time is Markdown work.
        const double renderMs = ::Bench::medianMs(5, [&] {
            MarkdownRenderer::render(markdown, QStringLiteral("Preview"),
                                     CorvaneTypography::readerCustomization(RenderCustomization::none()), std::nullopt);
        });
        std::printf("%-26s            render alone (pool thread) %6.1f ms\n", "", renderMs);
    }

    // One key press plus the repaint it asks for, in the middle of the document; `plain` shows
    // the editor's document through Qt's plain-text layout instead of the editor's own.
    struct EditorRun {
        Timing keystroke;
        double openMs = 0;
        double readMs = 0;
    };

    // Builds its own window, model, editor and preview, so that the run with the other layout
    // leaves no widgets or text behind for this one.
    EditorRun editorRun(int bytes, int count, bool plain) {
        const QString text = prose(bytes, 3);
        QWidget window;
        window.resize(1280, 800);
        auto *layout = new QHBoxLayout(&window);
        auto *model = new DocumentModel(TestSupport::documentServices(), &window);
        if (plain)
            model->textDocument()->setDocumentLayout(new QPlainTextDocumentLayout(model->textDocument()));
        auto *editor = new EditorViewController(TestSupport::documentServices(), &window, model);
        auto *preview = new PreviewWebViewController(TestSupport::documentServices(), &window);
        layout->addWidget(editor);
        layout->addWidget(preview);
        // Hands over a function and not the text, so a key press does not itself read the whole
        // document; that read is measured apart as readMs.
        editor->onTextChange = [editor, preview] {
            preview->render([editor] { return editor->text(); });
        };
        editor->setSplitChrome(true);
        window.show();
        // Painting is part of what is measured, and a window that is not exposed may not paint.
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "window not exposed\n");
        QCoreApplication::processEvents();
        // Opening: the text put in and the first frame of it drawn.
        QElapsedTimer open;
        open.start();
        editor->setText(text);
        // repaint draws before it returns, while update would queue the work and let it fall
        // outside the clock.
        editor->textView()->viewport()->repaint();
        const double openMs = open.nsecsElapsed() / 1e6;
        QTextCursor cursor = editor->textView()->textCursor();
        // The count includes the closing paragraph separator, so half of it is a valid position
        // even in an empty document, where 1 / 2 gives 0.
        cursor.setPosition(editor->textView()->document()->characterCount() / 2);
        editor->textView()->setTextCursor(cursor);
        editor->textView()->centerCursor();
        editor->textView()->setFocus();
        // Scrolling to the middle and taking the focus leave events of their own; they are handled
        // here so that the first key press is not charged for them.
        QCoreApplication::processEvents();
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            // keyClick runs the key handlers before it returns. The paint waits in the queue, and
            // processEvents then draws it along with anything else due at that moment, the
            // preview's work included.
            QTest::keyClick(editor->textView(), Qt::Key_A);
            // The repaint the keystroke asked for.
            QCoreApplication::processEvents();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        // Reading the text once the pause ends happens on the main thread, once per pause.
        const double readMs = ::Bench::medianMs(5, [&] { volatile auto n = editor->text().size(); (void)n; });
        // The callback holds plain pointers to the editor and the preview, so it is taken off
        // before the editor goes. Deleting the editor here ends it while the model and the preview
        // still exist.
        editor->onTextChange = nullptr;
        delete editor;
        return {summarize(times), openMs, readMs};
    }

    // The plain layout is the baseline: 0.6 ms for the editor's own layout against 0.4 ms prints a
    // ratio of 1.50.
    void keystrokes(const char *name, int bytes, int count) {
        const EditorRun plain = editorRun(bytes, count, true);
        const EditorRun ours = editorRun(bytes, count, false);
        std::printf("%-26s %7.1f MB  keystroke %6.2f ms (min %5.2f, max %6.2f)  plain layout %6.2f ms (min %5.2f, "
                    "max %6.2f)  ratio %.2f\n",
                    name, bytes / 1048576.0, ours.keystroke.median, ours.keystroke.min, ours.keystroke.max,
                    plain.keystroke.median, plain.keystroke.min, plain.keystroke.max,
                    ours.keystroke.median / plain.keystroke.median);
        std::printf("%-26s            opened and drawn %7.1f ms, plain layout %7.1f ms (ratio %.2f);"
                    "  text read at pause end %6.1f ms\n",
                    "", ours.openMs, plain.openMs, ours.openMs / plain.openMs, ours.readMs);
    }

private:
    // Titles that do not begin with "ready:" are passed over, so a page's ordinary title, which
    // raises the same signal, cannot end a wait early.
    void countReady(QWebEnginePage *page, int *counter) {
        QObject::connect(page, &QWebEnginePage::titleChanged, &m_window, [counter](const QString &title) {
            if (title.startsWith(QLatin1String("ready:")))
                ++*counter;
        });
    }

    // Milliseconds from the end of the pause; either of the first two is -1 when its signal did
    // not arrive before the wait ended.
    struct Stages {
        double loadStarted, loaded, ready;
    };
    std::vector<Stages> m_stages;
    std::vector<PageTiming> m_previewTimings;
    std::vector<PageTiming> m_bareTimings;
    int m_previewReady = 0;
    int m_schemeReady = 0;
    Platform::HardenedPage *m_schemePage;
    int m_bareReady = 0;
    // Declared after the ready counters and so destroyed before them: the pages it owns write to
    // those counters through plain pointers.
    QWidget m_window;
    PreviewWebViewController *m_preview;
    QWebEngineProfile *m_bareProfile;
    QWebEngineView *m_bareView;
    QTemporaryDir m_dir;
};

} // namespace

int main(int argc, char **argv) {
    // The engine reads this variable as it starts, so it has to be set before anything of the
    // engine runs.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    // Holds widgets, so it must come after QApplication and, as the later local, is destroyed
    // before it.
    DocumentBench bench;
    // "keystrokes" runs the editor's section alone.
    const bool keystrokesOnly = argc > 1 && qstrcmp(argv[1], "keystrokes") == 0;
    const int runs = 9;
    if (!keystrokesOnly) {
        std::printf("Live preview: edit -> render state ready, median of %d, pause excluded\n", runs);
        bench.comparePages("1 KB note", prose(1024, 1), runs);
        bench.comparePages("20 KB prose+code", proseAndCode(), runs);
        bench.comparePages("20 KB code+diagram+maths", richNote(), runs);
        bench.comparePages("200 KB note", prose(200 * 1024, 2), runs);
        bench.comparePages("1 MB note", prose(1024 * 1024, 3), 5);
        std::printf("\nFrames between two updates (the pause included), live preview and the bare engine loading the page\n");
        bench.countFrames("1 KB note", prose(1024, 1), 10);
        bench.countFrames("20 KB prose+code", proseAndCode(), 10);
        bench.countFrames("20 KB code+diagram+maths", richNote(), 10);
        bench.countFrames("200 KB note", prose(200 * 1024, 2), 10);
        bench.countFrames("1 MB note", prose(1024 * 1024, 3), 5);
    }
    std::printf("\nEditor keystroke with the live preview wired in, median of 60, against the plain layout\n");
    // The count of 60 is repeated in the heading printed above and has to change with it.
    bench.keystrokes("1 MB document", 1024 * 1024, 60);
    bench.keystrokes("10 MB document", 10 * 1024 * 1024, 60);
    return 0;
}
