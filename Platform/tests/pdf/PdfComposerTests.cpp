/*
 * Composes one-page PDFs with PdfComposer::compose and checks where the pages land, that repeated
 * data is shared, and that bad input is refused. The first test renders the result with Poppler
 * and samples pixels, which is why blackPage fills its whole box: black shows exactly what ground
 * a placed page covers. The second reads the object structure back with QPDF, and the third
 * expects a PdfCaptureError. The tests use the same paper and content rectangles, in points.
 */
#include "PdfTestSupport.h"
#include "pdf/PdfCaptureError.h"
#include "pdf/PdfComposer.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

using namespace Platform;

namespace {

// A one-page PDF with the given media box, filled black, carrying a 20 KB "font" stream that
// every such page repeats (as every slice repeats its fonts).
QByteArray blackPage(const QPDFObjectHandle::Rectangle &box) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(box));
    QPDFObjectHandle blob = QPDFObjectHandle::newStream(&pdf, std::string(20000, 'x'));
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /TrueType /BaseFont /Blob /FontDescriptor << /Type /FontDescriptor "
        "/FontName /Blob /Flags 32 /Ascent 800 /Descent -200 >> >>");
    // QPDF handles share the object they refer to, so a key replaced through the handle from
    // getKey also changes the descriptor inside font.
    font.getKey("/FontDescriptor").replaceKey("/FontFile2", blob);
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> >>");
    resources.getKey("/Font").replaceKey("/F1", pdf.makeIndirectObject(font));
    page.replaceKey("/Resources", resources);
    // The re operator takes origin and size, not two corners. The box {100, 50, 1146.56, 350}
    // therefore becomes a rectangle at 100, 50 that is 1046.56 wide and 300 high.
    const std::string content = "0 g " + std::to_string(box.llx) + " " + std::to_string(box.lly) + " " +
                                std::to_string(box.urx - box.llx) + " " + std::to_string(box.ury - box.lly) + " re f\n";
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    return PdfTest::written(pdf);
}

// The threshold of 40 leaves room for slight rendering differences but keeps greys and
// half-covered edge pixels out.
bool isBlack(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }

} // namespace

TEST(PdfComposer, PlacesEachPageAtTheTopLeftOfTheContentRectangleAndClipsToIt) {
    // A wide box with a non-zero origin: scaled to the content width, at its top, nothing in
    // the margins; a box taller than the content is cut at the bottom margin.
    const QList<QByteArray> pages = {blackPage({100, 50, 1146.56, 350}), blackPage({0, 0, 261.64, 2000})};
    const QByteArray pdf = PdfComposer::compose(pages, QRectF(0, 0, 595.28, 841.89), QRectF(36, 36, 523.28, 769.89));
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // At 72 dpi one pixel is one point, so the content rectangle spans 36 to 559.28 across and 36
    // to 805.89 down. The sampled columns 20 and 575 and rows 20 and 822 lie outside it.
    const auto images = PdfTest::popplerPages(pdf, 72);
    ASSERT_EQ(images.size(), 2u);
    for (const QImage &image : images) {
        ASSERT_EQ(image.height(), 842);
        // Margins stay white.
        for (int x = 0; x < 595; x += 7) {
            EXPECT_FALSE(isBlack(image.pixel(x, 20)));
            EXPECT_FALSE(isBlack(image.pixel(x, 822)));
        }
        for (int y = 0; y < 842; y += 7) {
            EXPECT_FALSE(isBlack(image.pixel(20, y)));
            EXPECT_FALSE(isBlack(image.pixel(575, y)));
        }
    }
    // Page 1: the 1046.56 × 300 box at half scale fills 523.28 × 150 from the top left.
    EXPECT_TRUE(isBlack(images[0].pixel(40, 40)));
    // The filled area ends at y = 36 + 150 = 186, so row 180 is still black and row 195 below is
    // not.
    EXPECT_TRUE(isBlack(images[0].pixel(555, 180)));
    EXPECT_FALSE(isBlack(images[0].pixel(300, 195)));
    // Page 2: a half-width box scaled by min(2, 769.89/2000): 100.7 pt wide, the full height.
    EXPECT_TRUE(isBlack(images[1].pixel(40, 800)));
    // The right edge lies at 36 + 100.7 = 136.7, between the two sampled columns 130 and 145.
    EXPECT_TRUE(isBlack(images[1].pixel(130, 400)));
    EXPECT_FALSE(isBlack(images[1].pixel(145, 400)));
}

TEST(PdfComposer, WritesIdenticalStreamsOnce) {
    QList<QByteArray> pages;
    for (int i = 0; i < 12; ++i)
        pages.push_back(blackPage({0, 0, 523.28, 769.89}));
    const QByteArray pdf = PdfComposer::compose(pages, QRectF(0, 0, 595.28, 841.89), QRectF(36, 36, 523.28, 769.89));
    // The limit is 64576 bytes, while twelve raw copies of the blob alone would take 240000.
    EXPECT_LT(pdf.size(), 2 * 20000 + 12 * 2048);
    QPDF read;
    read.processMemoryFile("composed", pdf.constData(), size_t(pdf.size()));
    EXPECT_EQ(QPDFPageDocumentHelper(read).getAllPages().size(), 12u);
    int blobs = 0;
    // Sizes are compared after decoding, so a blob that was compressed on writing still counts.
    for (QPDFObjectHandle object : read.getAllObjects())
        if (object.isStream() && object.getStreamData(qpdf_dl_all)->getSize() == 20000)
            ++blobs;
    EXPECT_EQ(blobs, 1);
}

TEST(PdfComposer, RefusesPagesThatAreNotPdfPages) {
    QPDF empty;
    empty.emptyPDF();
    const QByteArray valid = blackPage({0, 0, 100, 100});
    // The bad page stands between two good ones, so a check of just the first or last page would
    // miss it.
    const std::pair<const char *, QList<QByteArray>> cases[] = {
        {"not a PDF", {QByteArrayLiteral("plain text")}},
        {"empty data", {QByteArray()}},
        {"a zero-page PDF", {PdfTest::written(empty)}},
        {"a zero-height page", {blackPage({0, 0, 100, 0})}},
        {"one bad page among good ones", {valid, QByteArrayLiteral("%PDF-1.4 garbage"), valid}},
        {"no pages at all", {}},
    };
    // Another exception type is not caught here and fails the test at once, whereas a case that
    // composes is recorded and the loop goes on.
    for (const auto &[name, pages] : cases) {
        try {
            (void)PdfComposer::compose(pages, QRectF(0, 0, 595.28, 841.89), QRectF(36, 36, 523.28, 769.89));
            ADD_FAILURE() << name << " was composed";
        } catch (const PdfCaptureError &error) {
            EXPECT_EQ(error.kind(), PdfCaptureError::Kind::invalidPdf) << name;
        }
    }
}
