#include "PdfTestSupport.h"
#include "pdf/PdfOffscreenView.h"
#include "pdf/PdfRenderPage.h"

#include <QWebEngineView>

using namespace Platform;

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
    const QUrl url = view.page()->url();
    // The refresh and the frame are both refused (the window is never made).
    EXPECT_TRUE(TestSupport::waitUntil([&] { return view.page()->refusedNavigations() >= 2; }));
    EXPECT_EQ(TestSupport::await(view.evaluate(QStringLiteral("frames[0].location.href"))), QStringLiteral("about:blank"));
    EXPECT_EQ(view.page()->url(), url);
    EXPECT_EQ(TestSupport::await(view.evaluate(QStringLiteral("document.getElementById('doc').textContent"))),
              QStringLiteral("document"));
}

TEST(PdfOffscreenView, ScriptsWithoutAValueGiveNone) {
    PdfOffscreenView view(QSize(595, 842));
    ASSERT_TRUE(PdfTest::load(view, QStringLiteral("<!DOCTYPE html><p>x</p>")));
    EXPECT_FALSE(TestSupport::await(view.evaluate(QStringLiteral("undefined"))).isValid());
    EXPECT_FALSE(TestSupport::await(view.evaluate(QStringLiteral("throw new Error('no')"))).isValid());
    EXPECT_EQ(TestSupport::await(view.evaluate(QStringLiteral("'a' + 'b'"))).toString(), QStringLiteral("ab"));
}
