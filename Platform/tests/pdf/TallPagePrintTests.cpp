/*
 * Prints HTML fixture pages through an off-screen view and checks that the words of the PDF sit
 * where the view laid them out. Each fixture name goes through printFixture, which loads, measures
 * and prints the page; the words read back from the PDF are then compared with the screen words in
 * points. Screen words have to be collected before the print, as they are the reference for it.
 */
#include "PdfTestSupport.h"
#include "pdf/PdfCaptureError.h"
#include "pdf/PdfOffscreenView.h"
#include "pdf/TallPagePrint.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <map>

using namespace Platform;

namespace {

struct Printed {
    PdfTest::Size size;
    std::vector<PdfTest::Word> screen;
    PdfTallPage page;
};

Printed printFixture(const QString &html, QSize viewSize = QSize(595, 842),
                     TallPagePrint::Options options = TallPagePrint::Options()) {
    PdfOffscreenView view(viewSize);
    EXPECT_TRUE(PdfTest::load(view, html));
    Printed printed;
    // The measured size is handed to the print below, so it has to be taken after the load has
    // finished.
    printed.size = PdfTest::measure(view);
    printed.screen = PdfTest::screenWords(view);
    printed.page = TestSupport::await(
        TallPagePrint::print(view, printed.size.width, printed.size.height, options));
    // The page is back to its screen layout afterwards.
    EXPECT_EQ(PdfTest::screenWords(view).size(), printed.screen.size());
    return printed;
}

// For each screen word, the printed word of the same text nearest to it; the largest distance
// of any edge, in points.
double worstDisagreement(const std::vector<PdfTest::Word> &screen, const std::vector<PdfTest::Word> &printed,
                         QString *worstWord) {
    // A word can occur many times on a page, so all boxes of one text are kept and the nearest one
    // counts.
    std::multimap<QString, QRectF> byText;
    for (const auto &w : printed)
        byText.emplace(w.text, w.box);
    double worst = 0;
    for (const auto &w : screen) {
        // A word with no printed match keeps this huge distance and so fails the caller's limit of
        // 1 point.
        double best = 1e9;
        auto [from, to] = byText.equal_range(w.text);
        for (auto it = from; it != to; ++it) {
            const QRectF &p = it->second;
            // Horizontal edges, and the vertical centre (the tools measure heights differently).
            const double d = std::max({std::abs(p.left() - w.box.left()), std::abs(p.right() - w.box.right()),
                                       std::abs(p.center().y() - w.box.center().y())});
            best = std::min(best, d);
        }
        if (best > worst) {
            worst = best;
            *worstWord = w.text + QStringLiteral(" at %1,%2").arg(w.box.left()).arg(w.box.top());
        }
    }
    // Stays 0, with worstWord untouched, when there are no screen words or all match exactly.
    return worst;
}

} // namespace

class TallPageGeometry : public ::testing::TestWithParam<const char *> {};

TEST_P(TallPageGeometry, EveryWordOfThePrintSitsWhereTheScreenLaidItOut) {
    const Printed printed = printFixture(PdfTest::fixture(QString::fromLatin1(GetParam())));
    ASSERT_EQ(printed.page.strips.size(), 1u);
    const auto words = PdfTest::pdfWords(printed.page.strips.front().pdf);
    // Keeps the comparison from passing on a page that came out nearly empty.
    ASSERT_GT(printed.screen.size(), 100u);
    // Two screen words may pair with the same printed box, so lost or doubled words show up only
    // in this count.
    EXPECT_EQ(words.size(), printed.screen.size());
    QString worstWord;
    const double worst = worstDisagreement(printed.screen, words, &worstWord);
    // Edges printed 0.4 and 0.6 points off give a distance of 0.6 and pass.
    EXPECT_LE(worst, 1.0) << worstWord.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TallPageGeometry, ::testing::Values("geometry.html", "tables.html"));
