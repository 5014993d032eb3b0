// How a real render lays the page out on paper, read back with pdftotext and pdftoppm: the sheet's
// ground, alt text for images it may not load, headings kept with their sections, display
// formulas never cut.
#include "PdfReadBack.h"

#include "CorvaneTypography.h"
#include "MarkdownRenderer.h"
#include "RenderContext.h"
#include "TestSupport.h"
#include "pdf/PDFExporter.h"
#include "themes/KestoThemeIdentifier.h"
#include "themes/ThemeCustomizationProvider.h"

#include <QImage>

#include <map>

using TestSupport::await;

namespace {

using namespace PdfTest;

const PDFExportPreset kA4(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard);

QByteArray renderMarkdown(const QString &markdown, const RenderCustomization &customization) {
    PDFExporter exporter;
    return await(exporter.renderPDF(MarkdownRenderer::render(markdown, QStringLiteral("Layout"), customization, std::nullopt),
                                    std::nullopt, kA4));
}

RenderCustomization themed(KestoThemeIdentifier theme) {
    const RenderContext context(std::nullopt, QStringLiteral("Layout"), RenderPurpose::appPreview);
    return CorvaneTypography::pdfCustomization(await(ThemeCustomizationProvider(theme).customization(context)));
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// Paragraphs enough for three pages, so the last page ends in a short slice.
QString paragraphs(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Paragraph %1 runs on for a while so that the page fills with ordinary text and "
                               "the cuts fall where the layout puts them.\n\n")
                    .arg(i);
    return text;
}

TEST(PdfLayoutTest, TheWholeSheetTakesThePagesGround) {
    const struct {
        const char *name;
        RenderCustomization customization;
        QRgb ground;
    } cases[] = {
        {"pdf theme", CorvaneTypography::pdfCustomization(RenderCustomization::none()), qRgb(0xFF, 0xFE, 0xFB)},
        {"focus dark", themed(KestoThemeIdentifier::focusDark), qRgb(0x15, 0x17, 0x1C)},
        {"no theme", RenderCustomization::none(), qRgb(255, 255, 255)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QImage> pages = popplerPages(renderMarkdown(paragraphs(40), c.customization), 36);
        ASSERT_GE(pages.size(), 2u);
        for (size_t i = 0; i < pages.size(); ++i) {
            const QImage &page = pages[i];
            const int w = page.width() - 1, h = page.height() - 1;
            // The four corners, and the foot of the content rectangle, where the last slice ends early.
            for (const QPoint point : {QPoint(1, 1), QPoint(w - 1, 1), QPoint(1, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, h - 20)})
                EXPECT_TRUE(near(page.pixel(point), c.ground))
                    << "page " << i + 1 << " at " << point.x() << "," << point.y() << ": " << std::hex << page.pixel(point);
        }
    }
}

TEST(PdfLayoutTest, AnImageThePageMayNotLoadPrintsItsAltText) {
    const QByteArray pdf = renderMarkdown(QStringLiteral("Badges: ![Build passing](https://ci.example.com/badge.svg) and text.\n"),
                                          CorvaneTypography::pdfCustomization(RenderCustomization::none()));
    const QStringList texts = plainTexts(pdf);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().simplified().contains(QStringLiteral("Badges: Build passing and text."))) << texts.front().toStdString();
}

TEST(PdfLayoutTest, AHeadingIsNeverTheLastLineOfAPage) {
    // Sections of changing length put headings at every height of a page.
    QString markdown;
    for (int section = 0; section < 24; ++section) {
        markdown += QStringLiteral("## Heading%1 of the section\n\n").arg(section);
        for (int line = 0; line < 2 + section % 5; ++line)
            markdown += QStringLiteral("Body text of section %1, sentence %2, long enough to fill most of a line here. ").arg(section).arg(line);
        markdown += QStringLiteral("\n\n");
    }
    const QByteArray pdf = renderMarkdown(markdown, CorvaneTypography::pdfCustomization(RenderCustomization::none()));
    const std::vector<Word> words = pdfWords(pdf);
    std::map<int, const Word *> lastOfPage;
    for (const Word &word : words) {
        const Word *&last = lastOfPage[word.page];
        if (!last || word.box.top() > last->box.top() + 1)
            last = &word;
    }
    ASSERT_GE(lastOfPage.size(), 3u);
    for (const auto &[page, word] : lastOfPage) {
        // The last line's words are those at the last word's height.
        QString line;
        for (const Word &w : words)
            if (w.page == page && std::abs(w.box.top() - word->box.top()) < 2)
                line += w.text + QLatin1Char(' ');
        EXPECT_FALSE(line.startsWith(QStringLiteral("Heading"))) << "page " << page + 1 << " ends with \"" << line.toStdString() << "\"";
    }
}

TEST(PdfLayoutTest, ATallDisplayFormulaLandsWholeOnOnePage) {
    // The same tall matrix at many heights of the page, each between two markers.
    QString matrix = QStringLiteral("$$\\left[\\begin{matrix}");
    for (int row = 0; row < 9; ++row)
        matrix += QStringLiteral("a_{%1} & b_{%1} & c_{%1} \\\\ ").arg(row);
    matrix += QStringLiteral("\\end{matrix}\\right]$$");
    QString markdown;
    const int formulas = 8;
    for (int i = 0; i < formulas; ++i)
        markdown += paragraphs(1 + i % 3) + QStringLiteral("BEFORE%1\n\n%2\n\nAFTER%1\n\n").arg(i).arg(matrix);
    const QByteArray pdf = renderMarkdown(markdown, RenderCustomization::none());
    const std::vector<Word> words = pdfWords(pdf);
    const std::vector<QImage> pages = popplerPages(pdf, 72);
    const auto find = [&words](const QString &text) -> const Word * {
        for (const Word &w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    };
    // The content rectangle at 72 dpi: 36 pt margins.
    const int contentTop = 36, contentBottom = 842 - 36;
    int straddling = 0;
    for (int i = 0; i < formulas; ++i) {
        const Word *before = find(QStringLiteral("BEFORE%1").arg(i));
        const Word *after = find(QStringLiteral("AFTER%1").arg(i));
        ASSERT_TRUE(before && after) << i;
        if (before->page == after->page)
            continue;
        ++straddling;
        // Across a page break: the formula is wholly on one side of it, never ink on both.
        const QImage &first = pages[size_t(before->page)];
        const QImage &second = pages[size_t(after->page)];
        const bool inkBelow = !inkBounds(first, QRect(36, int(before->box.bottom()) + 3, 523, contentBottom - int(before->box.bottom()) - 3)).isNull();
        const bool inkAbove = !inkBounds(second, QRect(36, contentTop, 523, int(after->box.top()) - 3 - contentTop)).isNull();
        EXPECT_FALSE(inkBelow && inkAbove) << "formula " << i << " is cut between pages " << before->page + 1 << " and " << after->page + 1;
    }
    EXPECT_GT(straddling, 0) << "no formula met a page break: the fixture no longer tests anything";
}

} // namespace
