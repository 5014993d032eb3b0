/*
 * Runs PDFExporter from HTML to PDF with a fake page in place of the engine, and checks the cuts,
 * the errors, cancellation and the file on disk. A test fills in FakeRender, whose factory builds
 * the page during the render, installs logging hooks and then lets the test change the page.
 * Results are read from the shared log afterwards. A test that needs its own action in a logged
 * hook must chain it with after(), because a plain assignment would end the logging.
 */
#include "FakePdfWebPage.h"
#include "PdfFixtures.h"

#include "TestSupport.h"
#include "foundation/CancellationError.h"
#include "pdf/PDFExportError.h"
#include "pdf/PDFExporter.h"

#include <QDir>
#include <QFile>
#include <QTimer>

using namespace std::chrono_literals;
using TestSupport::await;

namespace {

const PDFExportPreset kA4(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard);

// What a fake render did; it outlives the page, which the render releases.
struct RenderLog {
    int loads = 0;
    int stops = 0;
    int renderStatePolls = 0;
    QList<FakePdfWebPage::Capture> captures;
    QString html;
    std::optional<QUrl> baseURL;
};

// Captures are one-page PDFs as the capture layer makes them: the slice at 0.75 pt per CSS pixel.
QByteArray sliceAsPdf(double top, double bottom, double width) {
    // Composition scales a slice to fit, so its proportions decide the result: 595.28 by 600 px
    // becomes a box of 446.46 by 450 pt.
    return PdfFixtures::onePage(QRectF(0, 0, width * 0.75, (bottom - top) * 0.75));
}

// Set configure before calling exporter(), which copies it into the page factory; a later change
// does not reach an exporter already made. The log is shared with the factory instead, so it fills
// while the render runs.
struct FakeRender {
    std::shared_ptr<RenderLog> log = std::make_shared<RenderLog>();
    std::function<void(FakePdfWebPage &)> configure;
    CancellationToken token;

    PDFExporter exporter() {
        // Short limits keep the hanging cases quick. The step limit still has to stay well above
        // the 20 ms after which hangThenCancel cancels, or the timeout would win.
        PDFRenderSession::Timings timings;
        timings.navigationTimeout = 2s;
        timings.renderStateTimeout = 2s;
        timings.pollInterval = 5ms;
        timings.stepTimeout = 300ms;
        return PDFExporter(
            [log = log, configure = configure](const PDFExportPreset &) {
                auto page = std::make_unique<FakePdfWebPage>();
                page->capture = sliceAsPdf;
                // The hooks that hold this pointer belong to the page itself, so it is valid
                // whenever the page runs them.
                FakePdfWebPage *raw = page.get();
                page->onLoad = [log, raw] {
                    ++log->loads;
                    log->html = raw->loadedHTML;
                    log->baseURL = raw->loadedBaseURL;
                };
                page->onRenderStatePoll = [log](int) { ++log->renderStatePolls; };
                // The fake appends a capture before it calls the hook, so the copied list already
                // includes the current slice.
                page->onCapture = [log, raw](int) { log->captures = raw->captures; };
                // Runs last, so a test can replace the default capture and finds the logging hooks
                // in place to chain onto.
                if (configure)
                    configure(*page);
                return page;
            },
            timings);
    }
};

// Chains a hook after the one the fixture installed.
template <typename... A>
void after(std::function<void(A...)> &hook, std::function<void(A...)> next) {
    // The capture copies the old hook before the assignment replaces it, so the new one does not
    // call itself. The old hook runs first: a call is logged before a test's action cancels the
    // token.
    hook = [first = hook, next](A... a) {
        if (first)
            first(a...);
        next(a...);
    };
}

} // namespace

TEST(PdfExporterFakeTest, CutsTheMeasuredPageIntoPaperPages) {
    FakeRender render;
    // The break points are out of order, hold a duplicate and include 30, which lies too near the
    // top to be worth a cut.
    render.configure = [](FakePdfWebPage &page) {
        page.contentSize = QStringLiteral(R"({"width":595,"height":2000})");
        page.breakpoints = QStringLiteral("[600, 1400.5, 1400.5, 30]");
    };
    const QByteArray pdf = await(render.exporter().renderPDF("<style>p{}</style><p>x</p>", QUrl("file:///d/n.md"),
                                                            kA4, render.token));
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // A4 standard: 875.82 CSS px per page; cuts at 600 (the last boundary filling 55 %) and 1400.5.
    ASSERT_EQ(render.log->captures.size(), 3);
    // A page holds 769.89 * 595.28 / 523.28 = 875.82 px, and 55 % of that is 481.7. The first page
    // could reach 875.82, so 600 is its last usable boundary. The second could reach 1475.82 and
    // ends at 1400.5, and the remaining 599.5 px fit on the third.
    const double expected[][2] = {{0, 600}, {600, 1400.5}, {1400.5, 2000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(render.log->captures[i].top, expected[i][0]);
        EXPECT_EQ(render.log->captures[i].bottom, expected[i][1]);
        // The paper width, not the 595 px view: the capture is never narrower than the paper.
        EXPECT_DOUBLE_EQ(render.log->captures[i].width, 595.28);
    }
    EXPECT_EQ(PdfFixtures::pageCount(pdf), 3);
    for (const QList<double> &box : PdfFixtures::mediaBoxes(pdf))
        EXPECT_EQ(box, (QList<double>{0, 0, 595.28, 841.89}));
    EXPECT_EQ(render.log->html, PDFRenderSession::insertPrintStyleSheet("<style>p{}</style><p>x</p>",
                                                                         PDFExportPreset::Paper::a4));
    // The base is the folder of the document, not the document itself.
    EXPECT_EQ(render.log->baseURL, QUrl("file:///d/"));
}

TEST(PdfExporterFakeTest, WideDocumentWidensTheCapture) {
    FakeRender render;
    render.configure = [](FakePdfWebPage &page) { page.contentSize = QStringLiteral(R"({"width":1224,"height":2000})"); };
    const PDFExportPreset letter(PDFExportPreset::Paper::usLetter, PDFExportPreset::Margins::standard);
    const QByteArray pdf = await(render.exporter().renderPDF("<p>x</p>", std::nullopt, letter, render.token));
    ASSERT_EQ(render.log->captures.size(), 2);
    // Letter leaves 540 by 720 pt of content, so at a width of 1224 px a page holds 720 * 1224 /
    // 540 = 1632 px. With no break points the cut falls exactly there, and 368 px go to the second
    // page.
    EXPECT_EQ(render.log->captures[0].bottom, 1632);
    EXPECT_EQ(render.log->captures[0].width, 1224);
    EXPECT_EQ(render.log->baseURL, std::nullopt);
    for (const QList<double> &box : PdfFixtures::mediaBoxes(pdf))
        EXPECT_EQ(box, (QList<double>{0, 0, 612, 792}));
}

TEST(PdfExporterFakeTest, ErrorsOfTheSessionReachTheCallerUnchanged) {
    const struct {
        const char *name;
        std::function<void(FakePdfWebPage &)> configure;
        PDFExportError error;
    } cases[] = {
        {"page failed", [](FakePdfWebPage &p) { p.renderState = [](int) { return QVariant(R"({"status":"failed","errors":["Mermaid: bad"]})"); }; },
         PDFExportError::asyncContentFailed({"Mermaid: bad"})},
        {"navigation failed", [](FakePdfWebPage &p) { p.loadEnd = FakePdfWebPage::LoadEnd::fail; },
         PDFExportError::navigationFailed()},
        {"zero-height document", [](FakePdfWebPage &p) { p.contentSize = QStringLiteral(R"({"width":595,"height":0})"); },
         PDFExportError::invalidPDF()},
        {"slice that is not a PDF", [](FakePdfWebPage &p) { p.capture = [](double, double, double) { return QByteArray("not a pdf"); }; },
         PDFExportError::invalidPDF()},
        {"capture failed", [](FakePdfWebPage &p) { p.capture = [](double, double, double) -> QByteArray { throw PDFExportError::printFailed(); }; },
         PDFExportError::printFailed()},
        // Every step after the render state has its deadline too.
        {"measurement never answers", [](FakePdfWebPage &p) { p.answerMeasurement = false; },
         PDFExportError::renderTimedOut()},
        {"print never ends", [](FakePdfWebPage &p) { p.answerCapture = false; }, PDFExportError::renderTimedOut()},
        {"inner break points never answer", [](FakePdfWebPage &p) { p.answerInnerBreakpoints = false; },
         PDFExportError::renderTimedOut()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case gives it its own log and token.
        FakeRender render;
        render.configure = c.configure;
        try {
            await(render.exporter().renderPDF("<p>x</p>", std::nullopt, kA4, render.token));
            ADD_FAILURE() << "no error";
        } catch (const PDFExportError &error) {
            EXPECT_EQ(error, c.error);
        }
    }
}

namespace {

// The step behind `answers` never answers; the token is cancelled shortly after `hook` runs.
void hangThenCancel(FakePdfWebPage &page, bool &answers, std::function<void(int)> &hook, CancellationToken token) {
    // Both references point into the page, so this changes the fake's own switch and hook.
    answers = false;
    after(hook, std::function<void(int)>([token, context = &page](int) {
        // The hook fires before the hanging step is reached, or just as it starts, so the delay
        // lets the render get stuck there first. With the page as context, the timer is dropped if
        // the page goes away earlier.
        QTimer::singleShot(20, context, [token] { token.cancel(); });
    }));
}

} // namespace

TEST(PdfExporterFakeTest, CancellationAtEachCheck) {
    // The three numbers say how far the render got before it stopped. A cancellation noticed one
    // step too late shows up as an extra load, poll or capture, even though the exception is the
    // same.
    const struct {
        const char *name;
        std::function<void(FakePdfWebPage &, CancellationToken)> arm;
        int loads, renderStatePolls, captures;
    } cases[] = {
        {"before loading", [](FakePdfWebPage &, CancellationToken t) { t.cancel(); }, 0, 0, 0},
        {"while loading",
         [](FakePdfWebPage &p, CancellationToken t) {
             p.loadEnd = FakePdfWebPage::LoadEnd::never;
             // The load never ends by itself, so only the cancellation can end the wait before the
             // 2 s navigation limit.
             after(p.onLoad, std::function<void()>([t] { t.cancel(); }));
         },
         1, 0, 0},
        {"after loading",
         [](FakePdfWebPage &p, CancellationToken t) {
             p.loadDelayMs = 0;
             // The token is cancelled inside load(), while the successful end is still queued for
             // a later turn; no poll may follow it.
             after(p.onLoad, std::function<void()>([t] { t.cancel(); }));
         },
         1, 0, 0},
        {"while waiting for the page",
         [](FakePdfWebPage &p, CancellationToken t) {
             p.renderState = [](int) { return QVariant(R"({"status":"loading","errors":[]})"); };
             // Polls are numbered from 0, so cancelling at number 3 leaves four in the log.
             after(p.onRenderStatePoll, std::function<void(int)>([t](int poll) { if (poll == 3) t.cancel(); }));
         },
         1, 4, 0},
        {"after waiting",
         [](FakePdfWebPage &p, CancellationToken t) {
             // This poll still answers "ready", yet the render must not go on to capture.
             after(p.onRenderStatePoll, std::function<void(int)>([t](int) { t.cancel(); }));
         },
         1, 1, 0},
        {"before the second slice",
         [](FakePdfWebPage &p, CancellationToken t) {
             after(p.onCapture, std::function<void(int)>([t](int index) { if (index == 0) t.cancel(); }));
         },
         1, 1, 1},
        // A step that hangs ends at once on cancellation, not at its deadline.
        {"while measuring", [](FakePdfWebPage &p, CancellationToken t) { hangThenCancel(p, p.answerMeasurement, p.onRenderStatePoll, t); },
         1, 1, 0},
        {"while the inner break points are asked for",
         [](FakePdfWebPage &p, CancellationToken t) { hangThenCancel(p, p.answerInnerBreakpoints, p.onRenderStatePoll, t); },
         1, 1, 0},
        {"while printing", [](FakePdfWebPage &p, CancellationToken t) { hangThenCancel(p, p.answerCapture, p.onCapture, t); },
         1, 1, 1},
        {"before composing",
         [](FakePdfWebPage &p, CancellationToken t) {
             // A failing composition would show as invalidPDF: cancellation must come first.
             p.capture = [](double, double, double) { return QByteArray("not a pdf"); };
             // The default 2000 px of content at 875.82 px per page makes three slices, so index 2
             // is the last and only composing remains.
             after(p.onCapture, std::function<void(int)>([t](int index) { if (index == 2) t.cancel(); }));
         },
         1, 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeRender render;
        // The page does not exist yet, so arming waits until the factory makes it. The token
        // copied here must share its state with render.token, the one the render watches.
        render.configure = [arm = c.arm, token = render.token](FakePdfWebPage &page) { arm(page, token); };
        PDFExporter exporter = render.exporter();
        EXPECT_THROW(await(exporter.renderPDF("<p>x</p>", std::nullopt, kA4, render.token)), CancellationError);
        EXPECT_EQ(render.log->loads, c.loads);
        EXPECT_EQ(render.log->renderStatePolls, c.renderStatePolls);
        EXPECT_EQ(render.log->captures.size(), c.captures);
    }
}

TEST(PdfExporterFakeTest, ExportWritesTheFileAtomically) {
    TestSupport::ScratchDir dir;
    // The destination already exists, so the export has to replace its contents, not merely create
    // a file.
    const QString destination = dir.write("out.pdf", "old contents");
    FakeRender render;
    const ExportRequest request("<p>x</p>", RenderContext(QUrl::fromLocalFile(dir.filePath("n.md")), "n", RenderPurpose::pdfExport),
                                QUrl::fromLocalFile(destination));
    await(render.exporter().exportDocument(request));
    QFile file(destination);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith("%PDF-"));
    EXPECT_EQ(PdfFixtures::pageCount(written), 3);
    EXPECT_EQ(render.log->baseURL, QUrl::fromLocalFile(dir.path() + "/"));
    // Hidden files are listed too, so a temporary file left beside the result would fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

TEST(PdfExporterFakeTest, UnwritableDestinationFailsAndLeavesNoFile) {
    TestSupport::ScratchDir dir;
    dir.write("plain-file", "x");
    QDir(dir.path()).mkdir("a-folder");
    // Rendering itself would succeed in these cases; only the destination is at fault, and each
    // kind of fault must be reported as the same printFailed error.
    const struct {
        const char *name;
        QUrl destination;
    } cases[] = {
        {"folder that does not exist", QUrl::fromLocalFile(dir.filePath("missing/out.pdf"))},
        {"below a regular file", QUrl::fromLocalFile(dir.filePath("plain-file/out.pdf"))},
        {"an existing folder", QUrl::fromLocalFile(dir.filePath("a-folder"))},
        {"not a file URL", QUrl("https://example.org/out.pdf")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeRender render;
        const ExportRequest request("<p>x</p>", RenderContext(std::nullopt, "n", RenderPurpose::pdfExport), c.destination);
        try {
            await(render.exporter().exportDocument(request));
            ADD_FAILURE() << "no error";
        } catch (const PDFExportError &error) {
            EXPECT_EQ(error, PDFExportError::printFailed());
            EXPECT_EQ(error.errorDescription(), "The PDF print operation failed.");
        }
        // The folder is shared by all the cases, so this also catches something an earlier case
        // left behind. The expected names are in the order entryList sorts them.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"a-folder", "plain-file"}));
        EXPECT_TRUE(QDir(dir.filePath("a-folder")).isEmpty());
    }
}

TEST(PdfExporterFakeTest, FailedRenderWritesNothing) {
    // As in the table of session errors, the first case ends as invalidPDF and the second as
    // renderTimedOut once the 300 ms step limit passes. Here the kind does not matter, only that a
    // failed render leaves no out.pdf.
    const std::pair<const char *, std::function<void(FakePdfWebPage &)>> cases[] = {
        {"zero height", [](FakePdfWebPage &p) { p.contentSize = QStringLiteral(R"({"width":595,"height":0})"); }},
        {"print never ends", [](FakePdfWebPage &p) { p.answerCapture = false; }},
    };
    for (const auto &[name, configure] : cases) {
        SCOPED_TRACE(name);
        // A new folder for each case, with nothing written to it beforehand, so the emptiness
        // check needs no list of expected files.
        TestSupport::ScratchDir dir;
        FakeRender render;
        render.configure = configure;
        const ExportRequest request("<p>x</p>", RenderContext(std::nullopt, "n", RenderPurpose::pdfExport),
                                    QUrl::fromLocalFile(dir.filePath("out.pdf")));
        EXPECT_THROW(await(render.exporter().exportDocument(request)), PDFExportError);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}
