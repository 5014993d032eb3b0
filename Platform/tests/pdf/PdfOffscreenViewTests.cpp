/*
 * Loads small HTML documents into a PdfOffscreenView and checks its layout width, its hold on the
 * loaded document, its script results and its lifetime during a print. Scripts and prints finish
 * asynchronously, so the tests wait through TestSupport::await or waitUntil before judging a
 * result. The last test destroys its view early, so it holds the view by pointer and lets keep
 * collect the printed bytes independently of it.
 */
#include "PdfTestSupport.h"
#include "pdf/PdfOffscreenView.h"
#include "pdf/PdfRenderPage.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace Platform;

// The 5000 px block overflows both paper heights. A scroll bar that took up room would make
// clientWidth smaller than the paper width.
TEST(PdfOffscreenView, LaysOutAtThePaperWidthWithoutScrollBars) {
    for (const QSize size : {QSize(595, 842), QSize(612, 792)}) {
        PdfOffscreenView view(size);
        ASSERT_TRUE(PdfTest::load(view, QStringLiteral("<!DOCTYPE html><html><body style='margin:0'>"
                                                       "<div style='height:5000px'>tall</div></body></html>")));
        EXPECT_EQ(PdfTest::evalJson(view, QStringLiteral("document.documentElement.clientWidth")).toInt(),
                  size.width());
        EXPECT_FALSE(PdfTest::evalJson(view, QStringLiteral("matchMedia('(prefers-color-scheme: dark)').matches"))
                         .toBool());
        EXPECT_FALSE(view.view()->isVisible());
    }
}

TEST(PdfOffscreenView, StaysOnItsDocument) {
    PdfOffscreenView view(QSize(595, 842));
    ASSERT_TRUE(PdfTest::load(view, QStringLiteral(
        "<!DOCTYPE html><html><head><meta http-equiv='refresh' content='0;url=file:///etc/hostname'></head>"
        "<body><p id='doc'>document</p><script>window.open('file:///etc/hostname');</script>"
        "<iframe src='file:///etc/hostname'></iframe></body></html>")));
    // Taken before the wait below, so the later comparison also covers a refresh that fires after
    // loading has finished.
    const QUrl url = view.page()->url();
    // The refresh and the frame are both refused (the window is never made).
    EXPECT_TRUE(TestSupport::waitUntil([&] { return view.page()->refusedNavigations() >= 2; }));
    // The script can read the frame's address because the refused frame still holds its initial
    // blank document.
    EXPECT_EQ(TestSupport::await(view.evaluate(QStringLiteral("frames[0].location.href"))), QStringLiteral("about:blank"));
    EXPECT_EQ(view.page()->url(), url);
    EXPECT_EQ(TestSupport::await(view.evaluate(QStringLiteral("document.getElementById('doc').textContent"))),
              QStringLiteral("document"));
}

TEST(PdfOffscreenView, ScriptsWithoutAValueGiveNone) {
    PdfOffscreenView view(QSize(595, 842));
    ASSERT_TRUE(PdfTest::load(view, QStringLiteral("<!DOCTYPE html><p>x</p>")));
    EXPECT_FALSE(TestSupport::await(view.evaluate(QStringLiteral("undefined"))).isValid());
    // A script that throws gives the same invalid result as one without a value, so a caller
    // cannot tell the two apart by it.
    EXPECT_FALSE(TestSupport::await(view.evaluate(QStringLiteral("throw new Error('no')"))).isValid());
    EXPECT_EQ(TestSupport::await(view.evaluate(QStringLiteral("'a' + 'b'"))).toString(), QStringLiteral("ab"));
}

namespace {
// The parameters are taken by value because they must live in the coroutine across the co_await.
// The optional stays empty until the print returns, which keeps "not finished" apart from
// "finished with no bytes".
QCoro::Task<void> keep(QCoro::Task<QByteArray> printing, std::shared_ptr<std::optional<QByteArray>> out) {
    QByteArray pdf = co_await std::move(printing);
    *out = pdf;
}
} // namespace

// A render given up during a print drops its view while the engine still prints: the page (and
// its profile) stay until the print has returned, and go then. Taken down earlier, the engine
// crashed in the profile's teardown.
TEST(PdfOffscreenView, AViewDroppedDuringAPrintKeepsItsPageUntilThePrintReturns) {
    auto view = std::make_unique<PdfOffscreenView>(QSize(595, 842));
    QString body;
    for (int line = 0; line < 400; ++line)
        body += QStringLiteral("<p>Line %1 of the heron count.</p>").arg(line);
    ASSERT_TRUE(PdfTest::load(*view, QStringLiteral("<!DOCTYPE html><html><body>") + body + QStringLiteral("</body></html>")));
    // QPointer does not own the page and turns null when it is destroyed, so it can observe the
    // page's lifetime without extending it.
    const QPointer<QWebEnginePage> page = view->page();
    auto printed = std::make_shared<std::optional<QByteArray>>();
    QCoro::Task<void> printing =
        keep(view->printToPdf(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())), printed);
    view.reset();
    EXPECT_TRUE(page) << "the page went while its print ran";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return printed->has_value(); }, std::chrono::seconds(60)))
        << "the print never returned";
    EXPECT_TRUE((*printed)->startsWith("%PDF")) << "the print of a dropped view failed";
    // The page need not be gone at the moment the bytes arrive, so its removal is waited for.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return page.isNull(); }, std::chrono::seconds(10)))
        << "the page outlived its print";
}
