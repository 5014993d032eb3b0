/*
 * Checks the arithmetic that turns a document's height into PDF pages, with no rendering involved,
 * and two small answers of the exporter. A preset gives a paper and a content rectangle in points;
 * pageHeight scales the content rectangle to document pixels; paginate then cuts the document into
 * slices of at most that height. The tests follow this order, so a wrong rectangle shows up first
 * in the geometry tests and then again in the slices. The expected slices hold numbers worked out
 * from the presets, so a change to a margin or a paper size moves many of them at once.
 */
#include "pdf/PDFExporter.h"
#include "pdf/PDFPageLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Paper = PDFExportPreset::Paper;
using Margins = PDFExportPreset::Margins;

// A captureWidth of zero or less stands for the paper's own width. The result is the content
// height times captureWidth / content width: for US Letter with standard margins 720 * 612 / 540 =
// 816 document pixels.
double pageHeightOf(Paper paper, Margins margins, double captureWidth = -1) {
    const PDFExportPreset preset(paper, margins);
    return PDFPageLayout::pageHeight(PDFPageLayout::contentRect(preset),
                                   captureWidth > 0 ? captureWidth : PDFPageLayout::paperRect(preset).width());
}

// Lists the slices as half-open ranges for failure messages, so a wrong cut can be read without a
// debugger.
std::string describe(const std::vector<PDFSlice> &slices) {
    std::string text;
    for (const PDFSlice &s : slices)
        text += "[" + std::to_string(s.top) + ", " + std::to_string(s.bottom) + ") ";
    return text;
}

} // namespace

TEST(PdfGeometryTest, ContentRectanglePerPreset) {
    const struct {
        Paper paper;
        Margins margins;
        QRectF content;
    } cases[] = {
        {Paper::a4, Margins::standard, QRectF(36, 36, 523.28, 769.89)},
        {Paper::a4, Margins::compact, QRectF(18, 18, 559.28, 805.89)},
        {Paper::usLetter, Margins::standard, QRectF(36, 36, 540, 720)},
        {Paper::usLetter, Margins::compact, QRectF(18, 18, 576, 756)},
    };
    // The content size is the paper less the margin on both sides: 612 - 2 * 36 = 540 wide for US
    // Letter. The sizes are compared with a tolerance because 595.28 - 72 is not exact in binary.
    for (const auto &c : cases) {
        const PDFExportPreset preset(c.paper, c.margins);
        const QRectF content = PDFPageLayout::contentRect(preset);
        EXPECT_NEAR(content.x(), c.content.x(), 1e-9);
        EXPECT_NEAR(content.y(), c.content.y(), 1e-9);
        EXPECT_NEAR(content.width(), c.content.width(), 1e-9);
        EXPECT_NEAR(content.height(), c.content.height(), 1e-9);
        EXPECT_EQ(PDFPageLayout::paperRect(preset).topLeft(), QPointF(0, 0));
    }
}

TEST(PdfGeometryTest, PageHeightUsesThePaperWidth) {
    // The paper width (595.28), not the view's whole pixels (595), sets where A4 pages end.
    EXPECT_NEAR(pageHeightOf(Paper::a4, Margins::standard), 875.8219675890537, 1e-9);
    EXPECT_NEAR(pageHeightOf(Paper::usLetter, Margins::standard), 816.0, 1e-9);
    // The smaller margins widen the content more than they heighten it in proportion, so a page
    // holds less of the document: 756 * 612 / 576 = 803.25, against 816 with standard margins.
    EXPECT_NEAR(pageHeightOf(Paper::usLetter, Margins::compact), 803.25, 1e-9);
    // A document twice as wide as the paper doubles the height of document per page.
    EXPECT_NEAR(pageHeightOf(Paper::usLetter, Margins::standard, 1224), 1632.0, 1e-9);
}

// A page ends at the largest block breakpoint between 55 % and 100 % of the page height below its
// top. For 816 the first window is 448.8 to 816, so 700 is taken; from 700 the window is 1148.8 to
// 1516, 900 lies above it, and the page ends at its limit of 1516.
TEST(PdfPaginationTest, SlicesOfTheDesignedExamples) {
    const double letter = pageHeightOf(Paper::usLetter, Margins::standard);
    const double a4 = pageHeightOf(Paper::a4, Margins::standard);
    const double wide = pageHeightOf(Paper::usLetter, Margins::standard, 1224);
    const struct {
        const char *name;
        QList<double> breakpoints;
        double height;
        double pageHeight;
        std::vector<PDFSlice> expected;
        // Left empty by the rows that give no inner breakpoints. When given, the nested blocks
        // come first and the text lines second, and swapping the two lists changes which cut wins.
        PDFInnerBreakpoints inner{};
    } cases[] = {
        {"exactly one page", {}, a4, a4, {{0, a4}}},
        {"one pixel more", {}, a4 + 1, a4, {{0, a4}, {a4, a4 + 1}}},
        {"letter without break points", {}, 2000, letter, {{0, 816}, {816, 1632}, {1632, 2000}}},
        {"letter with break points 700 and 900", {700, 900}, 2000, letter, {{0, 700}, {700, 1516}, {1516, 2000}}},
        {"break points twice and out of order", {900, 700, 900, 700, 700}, 2000, letter,
         {{0, 700}, {700, 1516}, {1516, 2000}}},
        {"break point at the minimum fill", {0.55 * letter}, 2000, letter,
         {{0, 0.55 * letter}, {0.55 * letter, 0.55 * letter + letter}, {0.55 * letter + letter, 2000}}},
        {"break point at the limit", {letter}, 2000, letter, {{0, 816}, {816, 1632}, {1632, 2000}}},
        {"break point below the minimum fill", {400}, 2000, letter, {{0, 816}, {816, 1632}, {1632, 2000}}},
        {"the largest break point of the window wins", {500, 600, 810, 817}, 2000, letter,
         {{0, 810}, {810, 1626}, {1626, 2000}}},
        {"less than a pixel left for the last slice", {}, 1632.5, letter, {{0, 816}, {816, 1632}, {1632, 1633}}},
        {"wider document, taller pages", {}, 2000, wide, {{0, 1632}, {1632, 2000}}},
        {"short document", {100, 200}, 300, letter, {{0, 300}}},
        {"document under a pixel high", {}, 0.25, letter, {{0, 1}}},
        {"zero height", {}, 0, letter, {{0, 1}}},
        {"negative height", {}, -5, letter, {{0, 1}}},
        {"zero page height", {}, 2000, 0, {{0, 1}}},
        {"negative page height", {}, 2000, -816, {{0, 1}}},
        {"page height under a pixel", {}, 2.5, 0.5, {{0, 1}, {1, 2}, {2, 3}}},
        // Inside a block taller than the rest of the page: the block breakpoints first, then
        // nested blocks that fill 55 %, then any line below the page's start; the limit only
        // when none.
        {"a block breakpoint wins over inner ones", {700}, 1400, letter, {{0, 700}, {700, 1400}}, {{800}, {810}}},
        {"a nested block wins over lines", {}, 1400, letter, {{0, 790}, {790, 1400}}, {{500, 790}, {805, 812}}},
        {"a nested block under the fill gives way to a line", {}, 1400, letter, {{0, 801}, {801, 1400}},
         {{300}, {640, 801}}},
        {"lines of a page-long paragraph", {}, 2000, letter, {{0, 810}, {810, 1620}, {1620, 2000}},
         {{}, {20, 40, 60, 790, 810, 1600, 1620}}},
        {"a block breakpoint under the fill is no inner one", {100}, 2000, letter,
         {{0, 50}, {50, 866}, {866, 1682}, {1682, 2000}}, {{}, {50}}},
        {"a line taller than a page is cut at the limit", {}, 2000, letter,
         {{0, 5}, {5, 821}, {821, 1637}, {1637, 2000}}, {{}, {5}}},
        {"inner breakpoints given twice and out of order", {}, 1400, letter, {{0, 790}, {790, 1400}},
         {{790, 500, 790}, {}}},
    };
    // The odd sizes in the table rest on one rule: a slice is at least one pixel tall. With a
    // height of 1632.5 the last slice starts at 1632 and ends at 1633, and a page height of 0.5
    // cuts as if it were 1.
    for (const auto &c : cases) {
        const std::vector<PDFSlice> slices = PDFPageLayout::paginate(c.breakpoints, c.height, c.pageHeight, c.inner);
        EXPECT_EQ(slices, c.expected) << c.name << ": " << describe(slices);
    }
}

TEST(PdfPaginationTest, SlicesCoverTheDocumentWithoutGaps) {
    const double a4 = pageHeightOf(Paper::a4, Margins::standard);
    QList<double> breakpoints;
    // Breakpoints 37.3 apart always leave one inside the window, which is 0.45 * 875.8 = 394
    // pixels tall, so no page has to end at its limit.
    for (double y = 13.7; y < 40000; y += 37.3)
        breakpoints.append(y);
    const std::vector<PDFSlice> slices = PDFPageLayout::paginate(breakpoints, 40000, a4);
    ASSERT_FALSE(slices.empty());
    EXPECT_EQ(slices.front().top, 0);
    EXPECT_EQ(slices.back().bottom, 40000);
    for (size_t i = 0; i < slices.size(); ++i) {
        // The minimum fill holds for the last slice only because of the numbers chosen. The first
        // cut falls at 871.6, later ones 23 * 37.3 = 857.9 apart, and about 523 pixels remain at
        // the end, above the minimum of 481.7. Another height or spacing can break this line
        // although the pagination is right.
        EXPECT_GE(slices[i].height(), 0.55 * a4 - 1e-9) << i;
        EXPECT_LE(slices[i].height(), a4 + 1e-9) << i;
        if (i > 0) {
            // Exact equality is meant: a bottom and the next top that differ by a rounding error
            // would lose or repeat a strip of the document.
            EXPECT_EQ(slices[i].top, slices[i - 1].bottom) << i;
        }
        // The last slice is left out, as it ends with the document and not at a breakpoint.
        if (i + 1 < slices.size()) {
            EXPECT_TRUE(breakpoints.contains(slices[i].bottom)) << i;
        }
    }
}

// NaN compares false with everything and an infinite height is never reached by adding pages, so
// such input must be caught before any cutting. It gives the same single one-pixel slice as a zero
// height.
TEST(PdfPaginationTest, HeightThatIsNotFiniteGivesOneSlice) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PDFPageLayout::paginate({}, nan, 816), (std::vector<PDFSlice>{{0, 1}}));
    EXPECT_EQ(PDFPageLayout::paginate({}, inf, 816), (std::vector<PDFSlice>{{0, 1}}));
    EXPECT_EQ(PDFPageLayout::paginate({}, 2000, nan), (std::vector<PDFSlice>{{0, 1}}));
}

// The trailing slash matters: without it, resolving a relative image name would replace the last
// folder instead of looking inside it. Percent escapes must survive, and a document without a
// source has no base at all.
TEST(PdfExporterTest, BaseURLIsTheSourceFolder) {
    EXPECT_EQ(PDFExporter::baseURL(QUrl("file:///a/b/c.md")), QUrl("file:///a/b/"));
    EXPECT_EQ(PDFExporter::baseURL(QUrl("file:///a/b%20c/My%20Note.md")), QUrl("file:///a/b%20c/"));
    EXPECT_EQ(PDFExporter::baseURL(std::nullopt), std::nullopt);
}

TEST(PdfExporterTest, FormatIsThePdfExportFormat) {
    EXPECT_EQ(PDFExporter().format(),
              ExportFormat("kesto.export.pdf", "PDF Document", "pdf", "application/pdf"));
}
