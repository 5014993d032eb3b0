/*
 * Cuts tall printed pages into page-sized slices and checks that dropping the content outside a
 * slice changes neither its picture nor its own text. The fixture tests run layOut to get
 * measurements and prints of one layout, paginate to choose ranges, and PdfSliceCutter to cut
 * them; some then pass the slices to PdfComposer. The expected text comes from word positions on
 * screen, not from the cutter. Later tests build their pages by hand with onePage, where the exact
 * operators and coordinates are known. Slice ranges are in CSS pixels from the top, PDF content in
 * points from the bottom.
 */
#include "PdfTestSupport.h"
#include "pdf/PdfCaptureError.h"
#include "pdf/PdfComposer.h"
#include "pdf/PdfOffscreenView.h"
#include "pdf/PdfSliceCutter.h"
#include "pdf/TallPagePrint.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <set>

using namespace Platform;

namespace {

// A4 with standard margins: 769.89 pt of content 523.28 pt wide.
constexpr double kPageHeightPx = 769.89 * 595.28 / 523.28;

// The size and the break points are in CSS pixels, while the word boxes in screen are in points.
// The strips member stays default-made unless layOut is given a strip height.
struct Laidout {
    PdfTest::Size size;
    std::vector<double> breakpoints;
    std::vector<PdfTest::Word> screen;
    PdfTallPage single;
    PdfTallPage strips;
};

// Loads a fixture, measures it, collects block, row and code-line tops as break points, and
// prints it once as one tall page and once in strips of at most stripPt points.
Laidout layOut(const QString &name, double stripPt = 0) {
    PdfOffscreenView view(QSize(595, 842));
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // result. A failed load is recorded and the rest still runs.
    EXPECT_TRUE(PdfTest::load(view, PdfTest::fixture(name)));
    Laidout l;
    l.size = PdfTest::measure(view);
    l.screen = PdfTest::screenWords(view);
    // Client rectangles are relative to the viewport, so scrollY is added to get document
    // positions. Code lines have no element of their own, so a Range is laid over the characters
    // of each; for "ab\ncd" the ranges are 0 to 2 and 3 to 5, as pos also steps over the newline.
    // A wrapped line yields several rectangles, and so several break points.
    const QJsonArray tops = PdfTest::evalJson(view, QStringLiteral(R"JS(
(function () {
  var out = [];
  document.querySelectorAll('.markdown-body > *, .markdown-body tr').forEach(function (e) {
    out.push(e.getBoundingClientRect().top + scrollY);
  });
  document.querySelectorAll('.markdown-body pre').forEach(function (pre) {
    var walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      var pos = 0;
      n.data.split('\n').forEach(function (line) {
        if (line.length) {
          var r = document.createRange();
          r.setStart(n, pos); r.setEnd(n, pos + line.length);
          Array.prototype.forEach.call(r.getClientRects(), function (rect) { out.push(rect.top + scrollY); });
        }
        pos += line.length + 1;
      });
    }
  });
  return JSON.stringify(out.filter(function (v) { return isFinite(v) && v > 0; }));
})()
)JS")).toArray();
    for (const QJsonValue &v : tops)
        l.breakpoints.push_back(v.toDouble());
    // The order matters: paginate keeps the last break point that fits, which is the lowest on the
    // page only in an ascending list.
    std::sort(l.breakpoints.begin(), l.breakpoints.end());
    // Printed from the same loaded view that was measured above, so break points, screen words and
    // prints describe one layout.
    l.single = TestSupport::await(TallPagePrint::print(view, l.size.width, l.size.height));
    if (stripPt > 0) {
        TallPagePrint::Options options;
        options.maxPageHeight = stripPt;
        options.stripOverlap = 150;
        l.strips = TestSupport::await(TallPagePrint::print(view, l.size.width, l.size.height, options));
    }
    return l;
}

// Cuts at the last break point that fills at least 55 % of a page.
std::vector<std::pair<double, double>> paginate(const Laidout &l, double pageHeight) {
    // With a page height of about 875.8 px and start at 0, break points from 481.7 to 875.8
    // qualify; of 400, 500, 860 and 900 the cut falls at 860. If none qualifies, the cut falls at
    // the full page height. A cut moves at least 0.55 of a page forward, so the loop ends.
    std::vector<std::pair<double, double>> slices;
    double start = 0;
    while (l.size.height - start > pageHeight) {
        double cut = start + pageHeight;
        for (double b : l.breakpoints)
            if (b >= start + 0.55 * pageHeight && b <= start + pageHeight)
                cut = b;
        slices.emplace_back(start, cut);
        start = cut;
    }
    // The last slice is at least 1 px high, so it is never an empty range. Slices meet without gap
    // or overlap, since each starts at the previous cut.
    slices.emplace_back(start, std::max(l.size.height, start + 1));
    return slices;
}

// A multiset keeps repeats, so a count of 1 also shows that a word was not drawn twice.
std::multiset<QString> tokens(const QString &text) {
    std::multiset<QString> out;
    for (const QString &t : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        out.insert(t);
    return out;
}

// Labels of table rows ("T2R7") and code lines ("line042"), found also in text without spaces.
const QRegularExpression kRowKey(QStringLiteral("T\\dR\\d+(?!\\d)"));
// Exactly three digits must follow, so "line0421" gives no match. As rowKeysOf searches text
// without spaces, a label in a fixture must not be followed directly by a digit.
const QRegularExpression kCodeLine(QStringLiteral("line\\d{3}(?!\\d)"));

// The row keys ("T2R7"), or other labels, whose screen box centre lies inside [top, bottom).
std::set<QString> rowKeysIn(const Laidout &l, double top, double bottom, const QRegularExpression &key = kRowKey) {
    std::set<QString> keys;
    for (const auto &w : l.screen) {
        // Converts points to CSS pixels, 0.75 pt to the pixel: a centre at 300 pt lies at 400 px.
        // As the range is half-open, a label centred on a cut belongs to the lower slice only.
        const double y = w.box.center().y() / 0.75;
        // The match must be the whole word, so a label that is part of a longer word is not
        // counted.
        if (key.match(w.text).captured(0) == w.text && y >= top && y < bottom)
            keys.insert(w.text);
    }
    return keys;
}

// The labels in a viewer's text of a page, white space removed: QtPdf puts each monospaced glyph
// on a line of its own.
std::set<QString> rowKeysOf(const QString &text, const QRegularExpression &key = kRowKey) {
    std::set<QString> keys;
    // The text is copied first because remove changes the string in place. Glyphs that stand on
    // lines of their own, such as "T", "2", "R", "7", join up to "T2R7" again.
    auto it = key.globalMatch(QString(text).remove(QRegularExpression(QStringLiteral("\\s+"))));
    while (it.hasNext())
        keys.insert(it.next().captured(0));
    return keys;
}

} // namespace

class SliceCulling : public ::testing::TestWithParam<const char *> {};

TEST_P(SliceCulling, CulledSlicesRenderExactlyLikeUnculledOnes) {
    const Laidout l = layOut(QString::fromLatin1(GetParam()));
    const PdfSliceCutter cutter(l.single);
    const auto slices = paginate(l, kPageHeightPx);
    // With a single slice there would be nothing outside the range for culling to drop.
    ASSERT_GE(slices.size(), 2u);
    for (const auto &[top, bottom] : slices) {
        const QByteArray culled = cutter.cut(top, bottom);
        const QByteArray whole = cutter.cut(top, bottom, false);
        // Equal pictures alone would also pass if nothing were culled; the smaller size shows that
        // content was really removed.
        EXPECT_LT(culled.size(), whole.size());
        const auto a = PdfTest::popplerPages(culled, 150);
        const auto b = PdfTest::popplerPages(whole, 150);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(a.front().size(), b.front().size());
        EXPECT_TRUE(a.front() == b.front()) << "slice " << top << "–" << bottom;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SliceCulling, ::testing::Values("geometry.html", "tables.html", "code.html"));

// The key is held by reference, so a parameter must name a pattern that outlives the tests, as the
// two constants above do.
struct OwnText {
    const char *fixture;
    const QRegularExpression &key;
};

// GoogleTest finds this overload by the argument type and uses it to show a parameter by its
// fixture name.
void PrintTo(const OwnText &t, std::ostream *os) { *os << t.fixture; }

class SliceText : public ::testing::TestWithParam<OwnText> {};

// code.html: cuts fall on the tops of code lines set tighter than their font's ascent and
// descent, so the nominal box of the line above a cut reaches almost a pixel into the next
// slice; its glyphs (no descenders) do not.
TEST_P(SliceText, EachSliceAndComposedPageHoldsOnlyItsOwnText) {
    const Laidout l = layOut(QString::fromLatin1(GetParam().fixture));
    const QRegularExpression &key = GetParam().key;
    const PdfSliceCutter cutter(l.single);
    const auto slices = paginate(l, kPageHeightPx);
    ASSERT_GE(slices.size(), 2u);
    QList<QByteArray> pages;
    for (const auto &[top, bottom] : slices) {
        pages.push_back(cutter.cut(top, bottom));
        PdfTest::QtPdf pdf(pages.back());
        ASSERT_EQ(pdf.pages(), 1);
        // Without this check, two empty sets would compare equal below and the slice would prove
        // nothing.
        EXPECT_FALSE(rowKeysIn(l, top, bottom, key).empty());
        EXPECT_EQ(rowKeysOf(pdf.text(0), key), rowKeysIn(l, top, bottom, key)) << "slice " << top << "–" << bottom;
    }
    // Unculled, a viewer finds every label on every page: the fault culling removes.
    PdfTest::QtPdf whole(cutter.cut(slices.front().first, slices.front().second, false));
    // The range covers the full height of the document, so the expected set holds the labels of
    // all slices although just the first range was cut.
    EXPECT_EQ(rowKeysOf(whole.text(0), key), rowKeysIn(l, 0, l.size.height + 1, key));

    const QByteArray composed =
        PdfComposer::compose(pages, QRectF(0, 0, 595.28, 841.89), QRectF(36, 36, 523.28, 769.89));
    PdfTest::QtPdf document(composed);
    ASSERT_EQ(document.pages(), int(slices.size()));
    for (int i = 0; i < document.pages(); ++i) {
        const std::set<QString> expected = rowKeysIn(l, slices[size_t(i)].first, slices[size_t(i)].second, key);
        EXPECT_EQ(rowKeysOf(document.text(i), key), expected) << "page " << i + 1;
        // Each slice is clipped on its page, where pdftotext extracts clipped text too.
        std::set<QString> words;
        // pageWords counts pages from 1, while QtPdf counts them from 0.
        for (const auto &w : PdfTest::pageWords(composed, i + 1)) {
            if (key.match(w.text).captured(0) == w.text)
                words.insert(w.text);
        }
        EXPECT_EQ(words, expected) << "page " << i + 1;
    }
    // Culled and de-duplicated, the document stays near the tall print in size.
    EXPECT_LT(composed.size(), 2 * l.single.strips.front().pdf.size() + 2048 * pages.size());
}

// The name generator cuts "tables.html" down to "tables", because GoogleTest does not allow a dot
// in a test name.
INSTANTIATE_TEST_SUITE_P(Fixtures, SliceText,
                         ::testing::Values(OwnText{"tables.html", kRowKey}, OwnText{"code.html", kCodeLine}),
                         [](const auto &info) { return QString::fromLatin1(info.param.fixture).section('.', 0, 0).toStdString(); });

TEST(SliceCutter, StripsJoinIntoTheSameSlicesAsOneTallPage) {
    // Strips of 600 pt (800 px): several slices span two of them.
    const Laidout l = layOut(QStringLiteral("tables.html"), 600);
    ASSERT_GE(l.strips.strips.size(), 3u);
    // The ranges must join exactly, although the strips are printed with an overlap: a gap would
    // lose content.
    for (size_t i = 1; i < l.strips.strips.size(); ++i)
        EXPECT_EQ(l.strips.strips[i].top, l.strips.strips[i - 1].bottom);
    EXPECT_EQ(l.strips.strips.back().bottom, l.size.height);
    const PdfSliceCutter one(l.single);
    const PdfSliceCutter joined(l.strips);
    for (const auto &[top, bottom] : paginate(l, kPageHeightPx)) {
        const auto expected = PdfTest::pdfWords(one.cut(top, bottom));
        const QByteArray slice = joined.cut(top, bottom);
        const auto words = PdfTest::pdfWords(slice);
        // Text taken from both strips where they overlap would raise the count. The check is fatal
        // because the loop below indexes both lists by the same i.
        ASSERT_EQ(words.size(), expected.size()) << "slice " << top << "–" << bottom;
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, expected[i].text);
            EXPECT_NEAR(words[i].box.left(), expected[i].box.left(), 0.5) << words[i].text.toStdString();
            EXPECT_NEAR(words[i].box.top(), expected[i].box.top(), 0.5) << words[i].text.toStdString();
        }
        PdfTest::QtPdf pdf(slice);
        EXPECT_EQ(rowKeysOf(pdf.text(0)), rowKeysIn(l, top, bottom));
    }
}

namespace {

// A one-page PDF of the given size and content, with a Helvetica that has metrics.
QByteArray onePage(double width, double height, const std::string &content) {
    QPDF pdf;
    pdf.emptyPDF();
    // The font states its ascent and descent but has no /Widths. The height of upright text can be
    // worked out from this dictionary, but not the length of a run, which matters for the rotated
    // text below.
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 "
        "/FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 /Ascent 718 /Descent -207 "
        "/FontBBox [-166 -225 1000 931] /ItalicAngle 0 /CapHeight 718 /StemV 88 >> >>"));
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
    // The state /A makes both strokes and fills half transparent; content selects it with "/A gs".
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> /ExtGState << /A << /CA 0.5 /ca 0.5 >> >> >>");
    resources.getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    return PdfTest::written(pdf);
}

} // namespace

TEST(SliceCutter, StateSetByDroppedOperationsStillReachesKeptOnes) {
    // 300 lines, top to bottom; colour, font and transparency often change inside text objects
    // that are dropped, and a q … Q group holds a line of its own. Line i: "L<i>".
    std::string content = "0 0 1 rg\n";
    for (int i = 0; i < 300; ++i) {
        const int y = 6000 - 20 * i;
        if (i % 7 == 0)
            content += "/A gs\n";
        if (i % 11 == 0)
            content += "q 0.2 0.6 0.2 rg BT /F1 12 Tf 1 0 0 1 300 " + std::to_string(y) + " Tm (G" +
                       std::to_string(i) + ") Tj ET Q\n";
        content += "BT\n";
        if (i % 5 == 0)
            content += "/F1 " + std::to_string(10 + i % 9) + " Tf " + std::to_string((i % 3) * 0.3) + " 0 0 rg\n";
        content += "1 0 0 1 40 " + std::to_string(y) + " Tm (L" + std::to_string(i) + ") Tj\nET\n";
        if (i % 13 == 0)
            content += "0.5 w 40 " + std::to_string(y - 4) + " m 200 " + std::to_string(y - 4) + " l S\n";
    }
    const QByteArray tall = onePage(400, 6030, content);
    const double heightPx = 6030 / 0.75;
    const PdfSliceCutter cutter(PdfTallPage::single(tall, 400 / 0.75, heightPx));
    for (double top : {0.0, 1234.0, 4000.0, 7000.0}) {
        const double bottom = top + 800;
        const QByteArray culled = cutter.cut(top, bottom);
        const auto a = PdfTest::popplerPages(culled, 150);
        const auto b = PdfTest::popplerPages(cutter.cut(top, bottom, false), 150);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_TRUE(a.front() == b.front()) << "slice at " << top;
        // Lines whose baselines lie well inside the slice, and none far outside it.
        PdfTest::QtPdf pdf(culled);
        // Whole words are compared, so "L5" is not found inside "L50".
        const auto found = tokens(pdf.text(0));
        for (int i = 0; i < 300; ++i) {
            const double baselinePx = (6030 - (6000 - 20 * i)) / 0.75;
            const QString line = QStringLiteral("L%1").arg(i);
            // Glyphs reach above their baseline, by up to about 17 px at the largest size of 18
            // pt, so a line near a cut may touch both slices. Between these limits and the ones
            // below, either outcome is accepted.
            if (baselinePx > top + 30 && baselinePx < bottom - 10) {
                EXPECT_EQ(found.count(line), 1u) << line.toStdString();
            }
            if (baselinePx < top - 40 || baselinePx > bottom + 40) {
                EXPECT_EQ(found.count(line), 0u) << line.toStdString() << " in slice at " << top;
            }
        }
    }
}

TEST(SliceCutter, KeepsWhatItCannotBound) {
    // Rotated text cannot be bounded without glyph widths: it is kept in every slice.
    const std::string content = "BT /F1 12 Tf 0 1 -1 0 100 100 Tm (ROTATED) Tj ET\n"
                                "BT /F1 12 Tf 1 0 0 1 40 700 Tm (FAR) Tj ET\n"
                                "1 0 0 RG 0 0 m 10 10 l S\n";
    const QByteArray tall = onePage(400, 800, content);
    const PdfSliceCutter cutter(PdfTallPage::single(tall, 400 / 0.75, 800 / 0.75));
    // This range shows y from 50 down to 0.5 pt. The rotated text starts at y = 100 and runs
    // upwards, so it lies outside the slice and is there only because it was kept.
    PdfTest::QtPdf low(cutter.cut(1000, 1066));
    EXPECT_TRUE(low.text(0).contains(QStringLiteral("ROTATED")));
    EXPECT_FALSE(low.text(0).contains(QStringLiteral("FAR")));
    // FAR has its baseline 100 pt below the top, which is 133.3 px and so inside this range.
    PdfTest::QtPdf high(cutter.cut(100, 200));
    EXPECT_TRUE(high.text(0).contains(QStringLiteral("FAR")));
}

TEST(SliceCutter, SliceBoxIsThePartOfThePageItShows) {
    const QByteArray tall = onePage(450, 1800, "BT /F1 12 Tf 1 0 0 1 40 1000 Tm (MID) Tj ET\n");
    // The page is 450 pt for 600 px, or 0.75 pt to the pixel, so the 200 px cut below must give a
    // box 150 pt high.
    const PdfSliceCutter cutter(PdfTallPage::single(tall, 600, 2400));
    QPDF slice;
    const QByteArray bytes = cutter.cut(1000, 1200);
    // QPDF reads from this memory without copying it, so bytes must stay alive while the slice is
    // being read.
    slice.processMemoryFile("slice", bytes.constData(), size_t(bytes.size()));
    auto pages = QPDFPageDocumentHelper(slice).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    const auto box = pages.front().getMediaBox().getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(box.urx, 450);
    EXPECT_DOUBLE_EQ(box.ury, 150);
    // The baseline at 1000 pt from the bottom is 800 pt below the top: 50 pt into the slice.
    const auto words = PdfTest::pdfWords(bytes);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_NEAR(words.front().box.left(), 40, 0.5);
    // Word boxes are measured from the top, so the two limits together make the box reach across
    // the baseline at 50 pt.
    EXPECT_GT(words.front().box.bottom(), 49);
    EXPECT_LT(words.front().box.top(), 50);
}

struct BadTallPage {
    const char *name;
    QByteArray bytes;
};

TEST(SliceCutter, RefusesWhatIsNotAPrintedPage) {
    QPDF empty;
    empty.emptyPDF();
    const QByteArray valid = onePage(100, 100, "BT /F1 12 Tf 1 0 0 1 10 50 Tm (X) Tj ET\n");
    // The truncated case keeps the first third of a good file: the header is there, but the
    // cross-reference table and trailer at its end are lost.
    const BadTallPage cases[] = {
        {"not a PDF", QByteArrayLiteral("hello, this is text")},
        {"empty", QByteArray()},
        {"truncated", valid.left(valid.size() / 3)},
        {"no pages", PdfTest::written(empty)},
    };
    for (const auto &c : cases) {
        try {
            // The refusal has to come by the time the cutter is built, as no cut is made here.
            PdfSliceCutter cutter(PdfTallPage::single(c.bytes, 100, 100));
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const PdfCaptureError &error) {
            EXPECT_EQ(error.kind(), PdfCaptureError::Kind::invalidPdf) << c.name;
        }
    }
    // A tall page without strips and one of zero width are refused as well; these two checks look
    // at the exception type, not at its kind.
    EXPECT_THROW(PdfSliceCutter(PdfTallPage{100, 100, {}}), PdfCaptureError);
    EXPECT_THROW(PdfSliceCutter(PdfTallPage::single(valid, 0, 100)), PdfCaptureError);
}

TEST(SliceCutter, RefusesEmptyAndOutsideRanges) {
    const QByteArray valid = onePage(150, 150, "BT /F1 12 Tf 1 0 0 1 10 50 Tm (X) Tj ET\n");
    // The print is 150 pt or 200 px high, but the stated content height is 104 px, so valid ranges
    // end at 104.
    const PdfSliceCutter cutter(PdfTallPage::single(valid, 200, 104));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so a test such as top >= bottom does not catch it. The
    // other ranges are empty, reversed, negative, past the end and infinite.
    const std::pair<double, double> ranges[] = {{10, 10}, {20, 10}, {-1, 10}, {0, 500}, {nan, 10}, {0, INFINITY}};
    for (const auto &[top, bottom] : ranges) {
        try {
            (void)cutter.cut(top, bottom);
            ADD_FAILURE() << top << "–" << bottom << " was cut";
        } catch (const PdfCaptureError &error) {
            EXPECT_EQ(error.kind(), PdfCaptureError::Kind::invalidRange) << top << "–" << bottom;
        }
    }
    // A bottom equal to the full height is still valid, and the same cutter goes on working after
    // the refused calls.
    EXPECT_EQ(PdfTest::QtPdf(cutter.cut(0, 104)).pages(), 1);
}
