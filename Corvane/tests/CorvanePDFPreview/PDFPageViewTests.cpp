// The page view and its adapter on the offscreen platform: the fit rule and its thresholds, the
// update rules for document, page, zoom and fit revision, deferred write-backs, and the drawing.
#include "CorvanePDFPreview/FittingPDFView.h"
#include "CorvanePDFPreview/PDFDocumentView.h"
#include "PreviewFixtures.h"

#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTest>
#include <QScrollBar>

#include <memory>

namespace {

// A document over bytes it keeps.
std::unique_ptr<QPdfDocument> open(const QByteArray &bytes) {
    // The buffer is a child of the document because QPdfDocument goes on reading from its device
    // after load, so the two must live equally long. With a random access device the load is
    // complete when the call returns, which is why the status can be checked here. EXPECT is used
    // since ASSERT cannot stand in a function that returns a value.
    auto document = std::make_unique<QPdfDocument>();
    auto *buffer = new QBuffer(document.get());
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    EXPECT_EQ(document->status(), QPdfDocument::Status::Ready);
    return document;
}

// Runs what is queued without waiting for time to pass. The passes repeat so that work queued by
// an earlier one, such as a write-back after a refit, gets its turn too.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The sizes allow for margins of 48 across and 100 down: 643 − 48 = 595 and 942 − 100 = 842, so
// the page fits at exactly 1.0. The smaller ratio wins: at 1243 × 942 the width would allow 1195 /
// 595 = 2.01, but the height allows only 1.0.
TEST(FittingPDFViewTest, FitRuleAndItsThresholds) {
    struct Case {
        QSize widget;
        double before;
        double expected;
    };
    const Case cases[] = {
        {{643, 942}, 1.3, 1.0},
        {{643, 942}, 1.004, 1.004}, // within 0.005: left as it is
        {{643, 942}, 1.006, 1.0},
        {{100, 942}, 1.3, 1.3},     // not wider than 100
        {{643, 125}, 1.3, 1.3},     // not taller than 125
        {{101, 126}, 1.3, 26.0 / 842}, // tiny but over both thresholds: fits, below 0.05
        {{1243, 942}, 1.3, 1.0},    // height bound
        {{643, 2000}, 1.3, 1.0},    // width bound
    };
    auto document = open(PreviewFixtures::pdfWithPages(1, QSizeF(595, 842)));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.widget.width() << "x" << c.widget.height() << " from " << c.before);
        FittingPDFView view;
        // Fitting is off while the view is shown and laid out, so that no fit runs before the
        // starting scale is set and fitPage is called.
        view.setFitsPage(false);
        view.setDocument(document.get());
        view.resize(c.widget);
        view.show();
        settle();
        view.setScaleFactor(c.before);
        view.setFitsPage(true);
        view.fitPage();
        EXPECT_NEAR(view.scaleFactor(), c.expected, 1e-9);
    }
}

// Page 0 is bound by its height, (942 − 100) / 842 = 1.0, and page 1 by its width, so the same
// view size gives 1.0 for both.
TEST(FittingPDFViewTest, FitMeasuresTheShownPageOfAMixedDocument) {
    auto document = open(PreviewFixtures::pdfWithPages({QSizeF(595, 842), QSizeF(842, 595)}));
    FittingPDFView view;
    view.setDocument(document.get());
    view.resize(890, 942);
    view.show();
    settle();
    EXPECT_NEAR(view.scaleFactor(), 1.0, 1e-9);
    view.goToPage(1);
    view.fitPage();
    EXPECT_NEAR(view.scaleFactor(), 1.0, 1e-9) << "(890 − 48) / 842 = 1.0";
    // This size tells the pages apart: page 1 is still bound by its width at 1.0, while measuring
    // page 0 would give 795 / 842 = 0.94.
    view.resize(890, 595 + 100 + 200);
    settle();
    EXPECT_NEAR(view.scaleFactor(), 1.0, 1e-9);
    // The width is 445 + 24 = 469, and (469 − 48) / 842 = 421 / 842 = 0.5. Measuring page 0 would
    // give 421 / 595 = 0.71.
    view.resize(890 / 2 + 24, 942);
    settle();
    EXPECT_NEAR(view.scaleFactor(), (890.0 / 2 - 24) / 842, 1e-9);
}

TEST(FittingPDFViewTest, ResizingRefitsOnlyWhileFitted) {
    auto document = open(PreviewFixtures::pdfWithPages(2));
    FittingPDFView view;
    view.setDocument(document.get());
    view.resize(643, 942);
    view.show();
    settle();
    ASSERT_NEAR(view.scaleFactor(), 1.0, 1e-9);
    // Adding one page size doubles the room inside the margins: (1238 − 48) / 595 = 2 and (1784 −
    // 100) / 842 = 2.
    view.resize(643 + 595, 942 + 842);
    settle();
    EXPECT_NEAR(view.scaleFactor(), 2.0, 1e-9);
    // With fitting off, 0.5 must survive a resize to the very size at which a fit would give 1.0.
    view.setFitsPage(false);
    view.setScaleFactor(0.5);
    view.resize(643, 942);
    settle();
    EXPECT_NEAR(view.scaleFactor(), 0.5, 1e-9);
}

TEST(FittingPDFViewTest, PaintsWhitePaperOnTheCanvas) {
    TestSupport::ForcedAppearance appearance(Platform::PageAppearance::light);
    // Read after the light appearance is forced, and kept for comparison with the dark canvas at
    // the end.
    const QColor canvas = CorvaneAppearance::color(CorvaneAppearance::Role::pdfCanvas);
    auto document = open(PreviewFixtures::pdfWithPages(1));
    FittingPDFView view;
    view.setDocument(document.get());
    view.resize(643, 942);
    view.show();
    settle();
    // At scale 1.0 a pixel offset from the page corner equals one in points. The fixture strokes a
    // frame 20 points inside the page with a pen of 4, so ink covers 18 to 22: offset 10 hits bare
    // paper and offset 20 hits ink.
    const QImage shot = view.grab().toImage();
    const QRectF page = view.pageRect();
    ASSERT_NEAR(page.width(), 595, 0.5);
    EXPECT_EQ(QColor(shot.pixel(page.left() + 10, page.top() + 10)), QColor(Qt::white)) << "paper under the render";
    EXPECT_EQ(QColor(shot.pixel(page.left() + 20, page.top() + 200)), QColor(Qt::darkGray)) << "the page's ink";
    EXPECT_EQ(QColor(shot.pixel(4, 4)), canvas) << "canvas outside the page";
    EXPECT_EQ(QColor(shot.pixel(page.left() + 1, shot.height() - 4)), canvas);

    // At the highest zoom only the exposed part of the page is rendered.
    const int fullRenders = view.renderCount();
    view.setFitsPage(false);
    view.setScaleFactor(FittingPDFView::maximumScale);
    const QImage zoomed = view.grab().toImage();
    // The page rectangle moves with the scale, so it is read again. Offset 200 lands on the frame
    // only if the scale is near 10, where 18 to 22 points become 180 to 220 pixels; offset 300 is
    // then 30 points in, past the ink.
    const QRectF big = view.pageRect();
    EXPECT_EQ(view.renderCount(), fullRenders);
    EXPECT_EQ(QColor(zoomed.pixel(big.left() + 200, big.top() + 300)), QColor(Qt::darkGray));
    EXPECT_EQ(QColor(zoomed.pixel(big.left() + 300, big.top() + 300)), QColor(Qt::white));

    // The canvas follows the appearance at the next paint; the paper stays white.
    appearance.set(Platform::PageAppearance::dark);
    // The scale has not changed since the last grab, so the rectangle read there still locates the
    // paper.
    const QImage dark = view.grab().toImage();
    EXPECT_EQ(QColor(dark.pixel(4, 4)), CorvaneAppearance::color(CorvaneAppearance::Role::pdfCanvas));
    EXPECT_NE(QColor(dark.pixel(4, 4)), canvas);
    EXPECT_EQ(QColor(dark.pixel(big.left() + 300, big.top() + 300)), QColor(Qt::white));
}

TEST(FittingPDFViewTest, KeysAndTheWheelTurnPages) {
    auto document = open(PreviewFixtures::pdfWithPages(3));
    FittingPDFView view;
    view.setDocument(document.get());
    view.resize(643, 942);
    view.show();
    settle();
    // The spy starts after the first layout, so it counts only the page changes that the keys
    // cause.
    QSignalSpy pages(&view, &FittingPDFView::pageChanged);
    // Traced from page 0, the third key finds the last page already shown and moves nothing, so
    // seven keys give six signals.
    const std::pair<int, int> keys[] = {{Qt::Key_PageDown, 1}, {Qt::Key_Space, 2}, {Qt::Key_PageDown, 2},
                                        {Qt::Key_Left, 1},     {Qt::Key_Home, 0},  {Qt::Key_End, 2},
                                        {Qt::Key_PageUp, 1}};
    for (const auto &[key, page] : keys) {
        QTest::keyClick(&view, Qt::Key(key));
        EXPECT_EQ(view.currentPage(), page) << key;
    }
    EXPECT_EQ(pages.count(), 6) << "a key that cannot move reports nothing";
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0) << "a fitted page needs no scroll bar";
    // The keys ended on page 1, so one notch down shows page 2. The event goes to the viewport,
    // where a scroll area receives its wheel input.
    QWheelEvent down(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &down);
    EXPECT_EQ(view.currentPage(), 2);
    QWheelEvent zoom(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &zoom);
    EXPECT_NEAR(view.scaleFactor(), 1.1, 1e-9);
    EXPECT_TRUE(view.fitsPage()) << "a zoom from inside the view leaves the fitted state alone";
}

// The adapter with write-backs recorded in the order they land.
class DocumentViewTest : public ::testing::Test {
protected:
    // The view gets the size at which a 595 × 842 page fits at 1.0, so tests start from a known
    // scale. The lambdas only append, so the lists show when a write lands as well as its value.
    void SetUp() override {
        host.resize(643, 942);
        adapter = std::make_unique<PDFDocumentView>([this](qint64 p) { pageWrites.append(p); },
                                                    [this](double z) { zoomWrites.append(z); }, &host);
        adapter->view()->resize(643, 942);
        host.show();
        settle();
    }
    FittingPDFView *view() const { return adapter->view(); }

    QWidget host;
    // Declared after host, so it is destroyed first and does not outlive the widget it was given.
    std::unique_ptr<PDFDocumentView> adapter;
    QList<qint64> pageWrites;
    QList<double> zoomWrites;
};

TEST_F(DocumentViewTest, NewRenderFitsAndReportsTheFittedScaleLater) {
    auto document = open(PreviewFixtures::pdfWithPages(3));
    view()->resize(643 + 595, 942 + 842);
    // The arguments are the document, the page asked for, the zoom and the fit revision. The fit
    // to 2.0 happens inside the call and differs from the zoom of 1.0 passed in, so there is
    // something to write back.
    adapter->update(document.get(), 0, 1.0, 1);
    EXPECT_NEAR(view()->scaleFactor(), 2.0, 1e-9);
    EXPECT_TRUE(view()->fitsPage());
    EXPECT_TRUE(zoomWrites.isEmpty()) << "written on a later turn, not inside the signal";
    settle();
    EXPECT_EQ(zoomWrites, QList<double>{2.0});
    EXPECT_TRUE(pageWrites.isEmpty()) << "the shown page equals the page asked for";
    // The preview takes the fitted scale; the next update changes nothing.
    QSignalSpy scales(view(), &FittingPDFView::scaleChanged);
    adapter->update(document.get(), 0, 2.0, 1);
    EXPECT_EQ(scales.count(), 0);
    EXPECT_TRUE(view()->fitsPage());
}

// A zoom must pass two tests to be applied: it differs from lastZoom, and it is not within 0.01 of
// the shown scale. 1.009 fails the second, so scale and fitted state stay, yet lastZoom still
// takes the value. Applying a zoom ends the fitted state, and zooming back to 1.0 does not restore
// it.
TEST_F(DocumentViewTest, ZoomIsAppliedOnlyWhenNewAndFarEnoughFromTheShownScale) {
    auto document = open(PreviewFixtures::pdfWithPages(2));
    adapter->update(document.get(), 0, 1.0, 1);
    settle();
    ASSERT_NEAR(view()->scaleFactor(), 1.0, 1e-9);
    struct Step {
        const char *name;
        double zoom;
        double scale;
        bool fits;
    };
    const Step steps[] = {
        {"within 0.01", 1.009, 1.0, true},
        {"zoom in", 1.2, 1.2, false},
        {"same zoom again", 1.2, 1.2, false},
        {"zoom out", 1.0, 1.0, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        adapter->update(document.get(), 0, s.zoom, 1);
        EXPECT_NEAR(view()->scaleFactor(), s.scale, 1e-9);
        EXPECT_EQ(view()->fitsPage(), s.fits);
        EXPECT_EQ(adapter->lastZoom(), s.zoom);
    }
    // The view's scale moved inside it (Ctrl+wheel): reported, and remembered as the last zoom.
    view()->setScaleFactor(1.5);
    settle();
    EXPECT_EQ(zoomWrites.last(), 1.5);
    EXPECT_EQ(adapter->lastZoom(), 1.5);
    adapter->update(document.get(), 0, 1.5, 1);
    EXPECT_FALSE(view()->fitsPage());
    // A zoom the adapter has already seen is not pushed over a scale that moved unreported.
    {
        // Blocking the signals hides the change from the adapter, so lastZoom stays 1.5 while 3.0
        // is shown. The next update passes 1.5, far from the shown scale but not new, and leaves
        // it alone.
        const QSignalBlocker quiet(view());
        view()->setScaleFactor(3.0);
    }
    adapter->update(document.get(), 0, 1.5, 1);
    EXPECT_NEAR(view()->scaleFactor(), 3.0, 1e-9);
    adapter->update(document.get(), 0, 1.0, 2);
    EXPECT_NEAR(view()->scaleFactor(), 1.0, 1e-9) << "a raised fit revision fits again";
    EXPECT_TRUE(view()->fitsPage());
}

TEST_F(DocumentViewTest, NewDocumentObjectMarksTheViewFitted) {
    auto first = open(PreviewFixtures::pdfWithPages(2));
    adapter->update(first.get(), 0, 1.0, 1);
    adapter->update(first.get(), 0, 1.5, 1);
    ASSERT_FALSE(view()->fitsPage());

    auto second = open(PreviewFixtures::pdfWithPages(2));
    // Page, zoom and fit revision repeat the previous update, so only the new object can cause the
    // refit.
    adapter->update(second.get(), 0, 1.5, 1);
    EXPECT_TRUE(view()->fitsPage());
    EXPECT_NEAR(view()->scaleFactor(), 1.5, 1e-9) << "the fit waits for the next layout";
    settle();
    EXPECT_NEAR(view()->scaleFactor(), 1.0, 1e-9);

    auto third = open(PreviewFixtures::pdfWithPages(2));
    adapter->update(third.get(), 0, 2.0, 1);
    settle();
    EXPECT_FALSE(view()->fitsPage()) << "a changed zoom in the same update wins";
    EXPECT_NEAR(view()->scaleFactor(), 2.0, 1e-9);
}

TEST_F(DocumentViewTest, PagesGoWhereAskedAndChangesInsideAreReportedLater) {
    auto document = open(PreviewFixtures::pdfWithPages(3));
    adapter->update(document.get(), 0, 1.0, 1);
    settle();
    QSignalSpy pages(view(), &FittingPDFView::pageChanged);
    // From page 0, only the asks for 2 and 1 move the view. The repeat is already shown, and 7 and
    // -1 lie outside 0 to 2.
    const std::pair<qint64, int> asks[] = {{2, 2}, {2, 2}, {7, 2}, {-1, 2}, {1, 1}};
    for (const auto &[asked, shown] : asks) {
        adapter->update(document.get(), asked, 1.0, 1);
        EXPECT_EQ(view()->currentPage(), shown) << asked;
    }
    EXPECT_EQ(pages.count(), 2) << "a page already shown, or one the document lacks, is not gone to";
    settle();
    EXPECT_TRUE(pageWrites.isEmpty()) << "pages the preview asked for are not written back";

    // The key moves the page without an update call, which makes it a change to report.
    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_EQ(view()->currentPage(), 2);
    EXPECT_TRUE(pageWrites.isEmpty());
    settle();
    EXPECT_EQ(pageWrites, QList<qint64>{2});
}

// Two writes are waiting when the adapter goes: the fitted scale of 2.0 and page 1 after the key.
// The event loop must not run before the reset, or they could land.
TEST_F(DocumentViewTest, WritesPendingWhenTheAdapterEndsNeverLand) {
    auto document = open(PreviewFixtures::pdfWithPages(3));
    view()->resize(643 + 595, 942 + 842);
    adapter->update(document.get(), 0, 1.0, 1);
    QTest::keyClick(view(), Qt::Key_Right);
    adapter.reset();
    settle();
    EXPECT_TRUE(zoomWrites.isEmpty());
    EXPECT_TRUE(pageWrites.isEmpty());
}

} // namespace
