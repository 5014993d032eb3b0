/*
 * Feeds small hand-made slices to PDFPageLayout::composePDF and checks the sheets that come back,
 * either by page count and media box or by rendering a page over white and looking at its ink.
 * Slices are filled with colour to their box, so the ink bounds show where a slice was placed and
 * how far it was scaled.
 */
#include "PdfFixtures.h"

#include "PdfReadBack.h"
#include "pdf/PDFExportError.h"
#include "pdf/PDFPageLayout.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

const PDFExportPreset kA4(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard);

using PdfTest::inkBounds;
using PdfTest::pageOverWhite;

} // namespace

TEST(PdfComposeTest, OnePaperPagePerSliceDrawnAtTheTopLeftOfTheContent) {
    const QRectF paper = PDFPageLayout::paperRect(kA4);
    const QRectF content = PDFPageLayout::contentRect(kA4);
    // The scale is the smaller of the width and height ratios, and it may enlarge. The tall slice
    // gets min(523.28 / 100, 769.89 / 1539.78) = 0.5, so it is 50 pt wide; the box away from the
    // origin gets 523.28 / 261.64 = 2, so its 100 pt of height become 200.
    const struct {
        const char *name;
        QRectF box;
        QRectF expectedInk; // in top-left page coordinates, points
    } cases[] = {
        // A full-width slice of half a page: scale 1.
        {"full width", QRectF(0, 0, 523.28, 400), QRectF(36, 36, 523.28, 400)},
        // Wider than the content: scaled down to the content width.
        {"wide slice", QRectF(0, 0, 1046.56, 600), QRectF(36, 36, 523.28, 300)},
        // Taller than the content: scaled to the content height.
        {"tall slice", QRectF(0, 0, 100, 1539.78), QRectF(36, 36, 50, 769.89)},
        // A box that does not start at the origin is placed like one that does.
        {"box away from the origin", QRectF(100, 200, 261.64, 100), QRectF(36, 36, 523.28, 200)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray pdf = PDFPageLayout::composePDF({PdfFixtures::onePage(c.box)}, paper, content);
        ASSERT_TRUE(pdf.startsWith("%PDF-"));
        ASSERT_EQ(PdfFixtures::pageCount(pdf), 1);
        EXPECT_EQ(PdfFixtures::mediaBoxes(pdf).front(), (QList<double>{0, 0, 595.28, 841.89}));
        const QRect ink = inkBounds(pageOverWhite(pdf, 0));
        EXPECT_NEAR(ink.left(), c.expectedInk.left(), 1.0);
        EXPECT_NEAR(ink.top(), c.expectedInk.top(), 1.0);
        // QRect::right() and bottom() name the last pixel inside, one less than the edge that
        // QRectF gives, hence the + 1.
        EXPECT_NEAR(ink.right() + 1, c.expectedInk.right(), 1.0);
        EXPECT_NEAR(ink.bottom() + 1, c.expectedInk.bottom(), 1.0);
    }
}

TEST(PdfComposeTest, NothingIsDrawnOutsideTheContentRectangle) {
    // The slice's own drawing reaches far beyond its box; the page clips it to the content area.
    const QByteArray overflowing = PdfFixtures::rawPage("[0 0 523.28 769.89]", "0 0 1 rg -500 -500 2000 2000 re f");
    for (const PDFExportPreset &preset :
         {kA4, PDFExportPreset(PDFExportPreset::Paper::usLetter, PDFExportPreset::Margins::compact)}) {
        const QRectF content = PDFPageLayout::contentRect(preset);
        const QByteArray pdf = PDFPageLayout::composePDF({overflowing}, PDFPageLayout::paperRect(preset), content);
        const QRect ink = inkBounds(pageOverWhite(pdf, 0));
        // One pixel of slack allows for edges that fall inside a pixel: on A4 the content ends at
        // 559.28 pt, so ink may reach column 560.
        EXPECT_GE(ink.left(), int(content.left()) - 1);
        EXPECT_GE(ink.top(), int(content.top()) - 1);
        EXPECT_LE(ink.right(), int(content.right()) + 1);
        EXPECT_LE(ink.bottom(), int(content.bottom()) + 1);
    }
}

TEST(PdfComposeTest, KeepsThePagesInOrder) {
    const QByteArray pdf = PDFPageLayout::composePDF(
        {PdfFixtures::onePage(QRectF(0, 0, 100, 50), "1 0 0"), PdfFixtures::onePage(QRectF(0, 0, 100, 50), "0 1 0"),
         PdfFixtures::onePage(QRectF(0, 0, 100, 50), "0 0 1")},
        PDFPageLayout::paperRect(kA4), PDFPageLayout::contentRect(kA4));
    ASSERT_EQ(PdfFixtures::pageCount(pdf), 3);
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // Each 100 by 50 slice is scaled by 5.2328 to about 523 by 262 pt from (36, 36), so pixel
    // (100, 60) lies well inside the fill.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pageOverWhite(pdf, i).pixel(100, 60), expected[i]) << i;
}

TEST(PdfComposeTest, SliceThatIsNotAOnePagePdfIsInvalid) {
    const QByteArray good = PdfFixtures::onePage(QRectF(0, 0, 100, 100));
    // The malformed boxes come with a drawing that is in order, so the box alone is the reason for
    // the refusal.
    const QByteArray zeroHeight = PdfFixtures::rawPage("[0 0 100 0]", "0 0 1 rg 0 0 100 10 re f");
    const QByteArray zeroWidth = PdfFixtures::rawPage("[50 0 50 100]", "0 0 1 rg 0 0 100 10 re f");
    const QByteArray notAnArray = PdfFixtures::rawPage("612", "0 0 1 rg 0 0 100 10 re f");
    const struct {
        const char *name;
        QByteArray slice;
    } cases[] = {
        {"garbage", "not a pdf"},
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"no pages", PdfFixtures::noPages()},
        {"zero-height box", zeroHeight},
        {"zero-width box", zeroWidth},
        {"box that is not an array", notAnArray},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The bad slice follows a good one: a single unusable slice must fail the whole
            // composition, not just be left out.
            PDFPageLayout::composePDF({good, c.slice}, PDFPageLayout::paperRect(kA4), PDFPageLayout::contentRect(kA4));
            ADD_FAILURE() << "no error";
        } catch (const PDFExportError &error) {
            EXPECT_EQ(error, PDFExportError::invalidPDF());
        }
    }
}
