// Real renders in the off-screen engine: fixture pages through PDFExporter, read back with
// pdftotext, qpdf and QtPdf.
#include "PdfFixtures.h"
#include "PdfReadBack.h"

#include "HTMLTemplate.h"
#include "RenderCustomization.h"
#include "TestSupport.h"
#include "pdf/PDFExportError.h"
#include "pdf/PDFExporter.h"
#include "pdf/PDFPageLayout.h"
#include "pdf/PdfOffscreenView.h"
#include "pdf/WebEnginePdfPage.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QSignalSpy>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;
using TestSupport::await;

namespace {

using Paper = PDFExportPreset::Paper;
using Margins = PDFExportPreset::Margins;
const PDFExportPreset kA4(Paper::a4, Margins::standard);

// The template supplies the page scripts that report the render state. Bare HTML without such a
// report would end in the render timeout, as the first case of FailurePathsOfThePage shows.
QString page(const QString &body) { return HTMLTemplate::build(body, QStringLiteral("Fixture"), RenderCustomization::none()); }

// Goes through the whole path of an export except the writing of the file. Without a source there
// is no folder for relative image names to start from.
QByteArray render(const QString &html, PDFExportPreset preset = kA4, std::optional<QUrl> source = std::nullopt) {
    PDFExporter exporter;
    return await(exporter.renderPDF(html, source, preset));
}

// An exporter on the real engine whose waits end within a second.
PDFExporter quickExporter() {
    PDFRenderSession::Timings timings;
    timings.navigationTimeout = 10s;
    timings.renderStateTimeout = 1500ms;
    // The first argument is the factory that makes a page for the preset, here the real engine's.
    // It has to be given in order to pass the timings after it.
    return PDFExporter([](const PDFExportPreset &preset) { return WebEnginePdfPage::create(preset); }, timings);
}

using PdfTest::inkBounds;
using PdfTest::pageTexts;
using PdfTest::Word;
using PdfTest::pagesOverWhite;
using PdfTest::pdfWords;

// Ten blocks of 500 px under the article's 32 px padding: every block starts a page.
QString blocksPage() {
    // The numbers make one block fill one page in each preset. The tallest page holds about 876
    // pixels, so two blocks of 500 do not fit, and its minimum fill of about 482 is below 500, so
    // the top of the next block is an allowed cut.
    QString body;
    // The number is padded to two digits, Block01 to Block10, which gives the labels one length
    // and lets a test compare a page's text exactly.
    for (int i = 1; i <= 10; ++i)
        body += QStringLiteral("<div style=\"height:500px\">Block%1 text</div>\n").arg(i, 2, 10, QLatin1Char('0'));
    return page(body);
}

// Allows half a point for rounding in the word boxes. Page numbers are counted from 0 in Word and
// from 1 in the messages.
void expectEveryWordInside(const std::vector<Word> &all, const QRectF &content) {
    for (const Word &w : all) {
        EXPECT_GE(w.box.top(), content.top() - 0.5) << w.text.toStdString() << " on page " << w.page + 1;
        EXPECT_LE(w.box.bottom(), content.bottom() + 0.5) << w.text.toStdString() << " on page " << w.page + 1;
        EXPECT_GE(w.box.left(), content.left() - 0.5) << w.text.toStdString();
        EXPECT_LE(w.box.right(), content.right() + 0.5) << w.text.toStdString();
    }
}

// Every labelled line is on exactly one page, whole and inside the content area, in order: text
// outside a slice's rectangle is not in its page's content, not even clipped away.
void expectWholeLinesInOrder(const QByteArray &pdf, const QString &prefix, int count, int digits) {
    const std::vector<Word> shown = pdfWords(pdf);
    // The content area is that of A4 with standard margins, so the PDF passed in must have been
    // rendered with that preset.
    expectEveryWordInside(shown, PDFPageLayout::contentRect(kA4));
    QStringList labels;
    QList<int> pages;
    // The digits are needed because a fixture's ordinary text may begin with the same letters:
    // "paragraph" starts with "para", and "row" alone appears in the table cells. Only labels such
    // as para07 or row07 are counted.
    static const QRegularExpression label(QStringLiteral("^[a-z]+\\d+$"));
    for (const Word &w : shown)
        if (w.text.startsWith(prefix) && label.match(w.text).hasMatch()) {
            labels.append(w.text);
            pages.append(w.page);
        }
    // A wrong count ends this helper before the loop below reads labels and pages by index. It
    // does not end the test that called it.
    ASSERT_EQ(labels.size(), count) << labels.join(' ').toStdString();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(labels[i], prefix + QStringLiteral("%1").arg(i + 1, digits, 10, QLatin1Char('0')));
        if (i > 0) {
            EXPECT_GE(pages[i], pages[i - 1]);
        }
    }
    // A line cut in two shows on both pages, so it would be counted twice above.
    EXPECT_GT(pages.back(), 0) << "the fixture spans pages";
}

} // namespace

TEST(PdfRenderTest, PagesOfEveryPresetHoldTheirBlocksInOrder) {
    const QString html = blocksPage();
    for (const Paper paper : PDFExportPreset::allPapers) {
        for (const Margins margins : PDFExportPreset::allMargins) {
            const PDFExportPreset preset(paper, margins);
            SCOPED_TRACE(PDFExportPreset::rawValue(paper).toStdString() + "/" +
                         PDFExportPreset::rawValue(margins).toStdString());
            const QByteArray pdf = render(html, preset);
            const QRectF paperRect = PDFPageLayout::paperRect(preset);
            const QRectF content = PDFPageLayout::contentRect(preset);
            ASSERT_EQ(PdfFixtures::pageCount(pdf), 10);
            // A media box lists left, bottom, right and top, and so must start at 0, 0 and end at
            // the paper's size, with its fractions kept.
            for (const QList<double> &box : PdfFixtures::mediaBoxes(pdf))
                EXPECT_EQ(box, (QList<double>{0, 0, paperRect.width(), paperRect.height()}));

            const std::vector<Word> all = pdfWords(pdf);
            const QStringList texts = pageTexts(all, 10);
            // Comparing the whole text, not just looking for the label, also shows that nothing of
            // a neighbouring block has slipped onto the page.
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(texts[i], QStringLiteral("Block%1 text").arg(i + 1, 2, 10, QLatin1Char('0'))) << i;
            // Each block's first line sits at the top of its page's content area.
            for (const Word &w : all)
                if (w.page > 0) {
                    // The first page is left out because the article's padding comes before its
                    // block: 32 pixels times 523.28 / 595.28 is about 28 points on A4, more than
                    // the 12 allowed here.
                    EXPECT_GE(w.box.top(), content.top());
                    EXPECT_LT(w.box.top(), content.top() + 12);
                }
            expectEveryWordInside(all, content);

            // The rectangle is widened to whole pixels and then by one more on each side, so that
            // the soft edges of glyphs at the border do not fail the test. For A4 with standard
            // margins the left edge moves from 36 to 35.
            const QRect inner = content.toAlignedRect().adjusted(-1, -1, 1, 1);
            // The ink covers everything drawn, not only the words checked above. An empty page
            // fails too, because a QRect never contains a null rectangle.
            for (const QImage &image : pagesOverWhite(pdf)) {
                const QRect ink = inkBounds(image);
                EXPECT_TRUE(inner.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                                 << ink.height();
            }
        }
    }
}

TEST(PdfRenderTest, LongCodeBlockIsCutBetweenLines) {
    QString code;
    // A single call of arg replaces all three %1 in the line, so value, argument and label carry
    // the same number. The label stands at the end of its line and is the part that is searched
    // for.
    for (int i = 1; i <= 160; ++i)
        code += QStringLiteral("<span class=\"hljs-variable\">value_%1</span> = compute(%1)  # line%1\n").arg(i, 3, 10, QLatin1Char('0'));
    const QString html = page("<p>Intro</p>\n<pre><code class=\"language-python\">" + code + "</code></pre>\n<p>Outro</p>");
    const QByteArray pdf = render(html);
    const int pages = PdfFixtures::pageCount(pdf);
    // With at least three pages there is a middle one, cut at both its top and its bottom.
    ASSERT_GE(pages, 3);
    expectWholeLinesInOrder(pdf, QStringLiteral("line"), 160, 3);
    const QStringList texts = pageTexts(pdfWords(pdf), pages);
    EXPECT_TRUE(texts.front().startsWith("Intro"));
    EXPECT_TRUE(texts.back().contains("Outro"));

    // Extracted without looking at pixels, each page holds only its own lines: a line just above
    // a cut is not carried, clipped, into the page below.
    const QStringList extracted = PdfTest::plainTexts(pdf);
    // The extracted list may be longer than the number of pages, so the loop below reads only the
    // first entries, one for each page.
    ASSERT_GE(extracted.size(), pages);
    static const QRegularExpression lineLabel(QStringLiteral("\\bline(\\d{3})\\b"));
    // Collects a page number for each time a label is found. A label with two entries was written
    // twice, and the message then names the pages.
    QMap<QString, QStringList> pagesOfLine;
    for (int i = 0; i < pages; ++i)
        for (auto it = lineLabel.globalMatch(extracted[i]); it.hasNext();)
            pagesOfLine[it.next().captured(1)].append(QString::number(i + 1));
    // The loop below looks only at labels that were found, so a line lost altogether has to be
    // caught by this count.
    EXPECT_EQ(pagesOfLine.size(), 160);
    for (auto it = pagesOfLine.cbegin(); it != pagesOfLine.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << "line" << it.key().toStdString() << " on pages "
                                        << it.value().join(' ').toStdString();
}

// Code lines wider than the page wrap on paper: every character of every line is in the PDF,
// on one page, and nothing lies outside the content area.
TEST(PdfRenderTest, LongCodeLinesWrapAndKeepEveryCharacter) {
    QStringList lines;
    for (int i = 1; i <= 40; ++i) {
        // The start is 17 characters long. Filler of 8 is added up to 121 and filler of 4 up to
        // 125, and the ending of 4 brings the lines to 125 or 129 characters.
        QString line = QStringLiteral("L%1 | key_%1 = ").arg(i, 3, 10, QLatin1Char('0'));
        // Every other line has no blank to break at, like a long URL.
        const QString filler = i % 2 ? QStringLiteral("word%1 ").arg(i, 3, 10, QLatin1Char('0'))
                                     : QStringLiteral("x%1").arg(i, 3, 10, QLatin1Char('0'));
        while (line.size() + filler.size() <= 126)
            line += filler;
        line += QStringLiteral("END%1").arg(i % 10);
        // Guards the fixture itself: lines that became too short would fit the page, and the test
        // would pass without any wrapping.
        ASSERT_GE(line.size(), 125);
        lines.append(line);
    }
    // The code is escaped after the lines are joined, so that its characters reach the page as
    // text and not as markup.
    const QString html = page("<pre><code class=\"language-text\">" + lines.join('\n').toHtmlEscaped() +
                              "</code></pre>");
    for (const Paper paper : PDFExportPreset::allPapers) {
        const PDFExportPreset preset(paper, Margins::standard);
        SCOPED_TRACE(PDFExportPreset::rawValue(paper).toStdString());
        const QByteArray pdf = render(html, preset);
        expectEveryWordInside(pdfWords(pdf), PDFPageLayout::contentRect(preset));
        // Wrapping adds line breaks and can drop blanks at them, so white space is removed from
        // the extracted text here and from the expected line below.
        QStringList pages = PdfTest::plainTexts(pdf);
        for (QString &pageText : pages)
            pageText.remove(QRegularExpression(QStringLiteral("\\s")));
        // The whole line has to be found within one page's text. A line whose wrapped parts were
        // spread over two pages would match neither.
        for (const QString &line : std::as_const(lines)) {
            const QString whole = QString(line).remove(QLatin1Char(' '));
            EXPECT_TRUE(std::any_of(pages.cbegin(), pages.cend(), [&](const QString &t) { return t.contains(whole); }))
                << line.toStdString();
        }
    }
}

// The themes' own print rules wrap long code lines too, for an exported page that a browser
// prints: every character of each line is in the printed PDF.
TEST(PdfRenderTest, ThemePrintRulesWrapLongCodeLines) {
    // The line grows by 8 characters from 9 to 153, and TAILEND makes it 160. A line cut off at
    // the right edge would lose that ending first.
    QString line = QStringLiteral("config | ");
    for (int i = 0; line.size() < 150; ++i)
        line += QStringLiteral("k%1=v%1 ").arg(i, 2, 10, QLatin1Char('0'));
    line += QStringLiteral("TAILEND");
    for (const char *theme : {"print-clean", "focus-dark", "blog-preview"}) {
        SCOPED_TRACE(theme);
        // The style sheet is read from the source folder, so the test sees the theme as it stands
        // there.
        QFile css(QStringLiteral(CORVANE_SOURCE_DIR "/NubrellKestoKit/Resources/%1.css").arg(theme));
        ASSERT_TRUE(css.open(QIODevice::ReadOnly));
        const RenderCustomization customization(QString::fromLatin1(theme), QString::fromUtf8(css.readAll()),
                                                {QStringLiteral("theme-") + theme});
        const QString html = HTMLTemplate::build("<pre><code class=\"hljs\">" + line.toHtmlEscaped() + "</code></pre>",
                                                 "Theme", customization);
        // The view is used directly, without the exporter or a render session, so the session's
        // own print sheet is not put in. The wrapping must come from the theme's rules alone.
        Platform::PdfOffscreenView view(QSize(595, 842));
        QSignalSpy loaded(&view, &Platform::PdfOffscreenView::loadFinished);
        view.loadPage(html, std::nullopt);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return loaded.count() > 0; }));
        // Without a unit QPageLayout takes the margins in points, so 36 matches the standard
        // margins of the export.
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36));
        const QByteArray pdf = await(view.printToPdf(a4));
        // The pages are joined without a separator and blanks are removed, so the line is found
        // even if it continues on the next page. Here only lost characters count, not where the
        // cut falls.
        QString text = pageTexts(pdfWords(pdf), PdfFixtures::pageCount(pdf)).join(QString());
        text.remove(QLatin1Char(' '));
        EXPECT_TRUE(text.contains(QString(line).remove(QLatin1Char(' ')))) << text.toStdString();
    }
}

// A block taller than a page ends its pages between two lines: its own children, and inside
// text its line boxes, give the cuts. No word crosses a page edge, so each shows once, inside.
TEST(PdfRenderTest, BlocksTallerThanAPageAreCutBetweenLines) {
    // The four bodies have their text at different depths. List items are children of the list, a
    // single long paragraph offers nothing but its line boxes, and the wrapped bodies put
    // everything into one div, so that the article itself has a single child.
    QString list = "<ul>";
    for (int i = 1; i <= 300; ++i)
        list += QStringLiteral("<li>item%1 of the long list</li>").arg(i, 3, 10, QLatin1Char('0'));
    list += "</ul>";
    QString paragraph = "<p>";
    for (int i = 1; i <= 900; ++i)
        paragraph += QStringLiteral("word%1 ").arg(i, 3, 10, QLatin1Char('0'));
    paragraph += "</p>";
    QString wrapped = "<div dir=\"auto\">";
    for (int i = 1; i <= 90; ++i)
        wrapped += QStringLiteral("<p>para%1 holds a sentence that runs over one line of the page, "
                                  "so that its lines can be cut between.</p>").arg(i, 3, 10, QLatin1Char('0'));
    wrapped += "</div>";
    QString arabic = "<div dir=\"rtl\">";
    for (int i = 1; i <= 70; ++i)
        arabic += QStringLiteral("<p>ar%1 هذه فقرة عربية طويلة تمتد على أكثر من سطر واحد في الصفحة حتى يمكن قطعها بين "
                                 "سطورها دون أن تقطع كلمة في نصفها عند حافة الصفحة</p>").arg(i, 3, 10, QLatin1Char('0'));
    arabic += "</div>";
    // No other word of a body may begin with its prefix, as the words are counted by the prefix
    // alone. Changing the sample sentences can therefore break the counts.
    const struct {
        const char *name;
        QString body;
        QString prefix;
        int count;
    } cases[] = {
        {"300-item list", list, "item", 300},
        {"page-long paragraph", "<p>Intro text.</p>" + paragraph, "word", 900},
        {"body wrapped in one div", wrapped, "para", 90},
        {"right-to-left body in one div", arabic, "ar", 70},
        // Named elements that would shadow what the breakpoint scan calls.
        {"names that shadow the page's methods",
         "<div><img name=\"querySelector\"><img name=\"createRange\"><img name=\"createTreeWalker\">"
         "<form><input name=\"getBoundingClientRect\"></form>" + wrapped + "</div>",
         "para", 90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both margins are tried because they change the page height, and with it the places where
        // the cuts fall.
        for (const Margins margins : PDFExportPreset::allMargins) {
            const PDFExportPreset preset(Paper::a4, margins);
            const QByteArray pdf = render(page(c.body), preset);
            ASSERT_GE(PdfFixtures::pageCount(pdf), 2);
            const std::vector<Word> all = pdfWords(pdf);
            expectEveryWordInside(all, PDFPageLayout::contentRect(preset));
            // Counts how often each label appears. The number of different labels shows that none
            // was lost, and a count of one for each shows that none was repeated on the next page.
            QMap<QString, int> seen;
            for (const Word &w : all)
                if (w.text.startsWith(c.prefix))
                    ++seen[w.text];
            EXPECT_EQ(seen.size(), c.count);
            for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        }
    }
}

TEST(PdfRenderTest, LongTableIsCutBetweenRows) {
    QString rows;
    // The second cell says "row 01" with a blank, which splits into two words and is not taken for
    // the label row01 in the first cell.
    for (int i = 1; i <= 90; ++i)
        rows += QStringLiteral("<tr><td>row%1</td><td>Cell text of row %1</td></tr>\n").arg(i, 2, 10, QLatin1Char('0'));
    const QString html = page("<table><thead><tr><th>Key</th><th>Value</th></tr></thead><tbody>" + rows + "</tbody></table>");
    const QByteArray pdf = render(html);
    ASSERT_GE(PdfFixtures::pageCount(pdf), 2);
    expectWholeLinesInOrder(pdf, QStringLiteral("row"), 90, 2);
}

// The diagram is checked through its text, which stays text in the PDF. The formula is checked by
// the ink between two marker words, which needs no readable characters.
TEST(PdfRenderTest, DiagramAndFormulaAreDrawn) {
    const QString html = page(
        "<p>BEFOREDIAGRAM</p>\n<div class=\"mermaid\">\ngraph TD\n  A[Start Node] --> B[Finish Node]\n</div>\n"
        "<p>BEFOREMATH</p>\n<p>$$\\frac{a}{b} + \\sqrt{x^2 + y^2}$$</p>\n<p>AFTERMATH</p>");
    const QByteArray pdf = render(html);
    ASSERT_EQ(PdfFixtures::pageCount(pdf), 1);
    const std::vector<Word> all = pdfWords(pdf);
    const QString text = pageTexts(all, 1).front();
    EXPECT_TRUE(text.contains("Start Node")) << text.toStdString();
    EXPECT_TRUE(text.contains("Finish Node")) << text.toStdString();
    // The sources are typeset, not printed.
    EXPECT_FALSE(text.contains("graph TD"));
    // The TeX source would show up as these characters if the formula had been left untypeset.
    EXPECT_FALSE(text.contains("frac"));
    EXPECT_FALSE(text.contains("$$"));
    // The gap runs from the bottom of the word before the formula to the top of the word after it,
    // measured from the top of the page in points.
    double mathTop = 0, mathBottom = 0;
    for (const Word &w : all) {
        if (w.text == "BEFOREMATH")
            mathTop = w.box.bottom();
        if (w.text == "AFTERMATH")
            mathBottom = w.box.top();
    }
    ASSERT_GT(mathBottom - mathTop, 20) << "room for the formula between the markers";
    const QImage image = pagesOverWhite(pdf).front();
    // The band spans the content width and begins 2 points below the upper marker. Its height is 4
    // less than the gap, so it ends 2 above the lower marker, and neither marker's ink is counted.
    const QRect band(36, int(mathTop) + 2, 523, int(mathBottom - mathTop) - 4);
    EXPECT_FALSE(inkBounds(image, band).isNull()) << "the formula is drawn between its markers";
}

// Images load by the local image rule, inside the document's folder and beside it, relative or
// as file: URLs; a render with an image the rule refuses fails, naming it and why.
TEST(PdfRenderTest, LocalImagesLoadByTheRuleAndBrokenOnesAreNamed) {
    TestSupport::ScratchDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(dir.filePath("docs"));
    QDir().mkpath(dir.filePath("img"));
    ASSERT_TRUE(picture.save(dir.filePath("docs/img.png")));
    ASSERT_TRUE(picture.save(dir.filePath("img/x.png")));
    dir.write("secret.txt", "not an image");
    // One byte more than 8 * 1024 * 1024, the smallest file that goes over the limit. The limit is
    // judged before the content, which is no picture either.
    dir.write("docs/big.png", QByteArray(8 * 1024 * 1024 + 1, 'a'));
    dir.write("docs/empty.png", "");
    dir.write("docs/fake.png", "not a picture");
    // The note itself is never written; only its path is used. Its folder docs is where relative
    // names start, so ../img/x.png leads to img beside it.
    const QUrl source = QUrl::fromLocalFile(dir.filePath("docs/note.md"));
    const QString secret = QUrl::fromLocalFile(dir.filePath("secret.txt")).toString();
    const struct {
        QString sources;
        // One string holds the reasons for all broken images of a page, joined with commas in
        // document order. Images that load are not mentioned, as img.png shows in the mixed case.
        std::optional<QString> error;
    } cases[] = {
        {"img.png", std::nullopt},
        {"../img/x.png", std::nullopt},
        {QUrl::fromLocalFile(dir.filePath("img/x.png")).toString(), std::nullopt},
        // Each broken image with the reason, as the HTML export gives it.
        {"missing.png", "local images: missing.png (no file was found there)"},
        {"img.png ../img/gone.png " + secret,
         "local images: ../img/gone.png (no file was found there), " + secret + " (its name is not that of an image type)"},
        {"big.png empty.png fake.png", "local images: big.png (it is larger than 8 MB, the most embedded for one image), "
                                       "empty.png (the file is empty), fake.png (the file could not be read as an image)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sources.toStdString());
        QString body = "<p>Picture</p>\n";
        // The names are separated by blanks, so a name with a blank in it cannot be used in this
        // table.
        for (const QString &image : c.sources.split(' '))
            body += QString("<p><img src=\"%1\" alt=\"x\"></p>").arg(image);
        try {
            // A missing image must stop the export: if rendering succeeds where an error is
            // listed, the next line fails.
            const QByteArray pdf = render(page(body), kA4, source);
            EXPECT_FALSE(c.error) << "no error";
            // A finished PDF alone would not show that the picture is in it, so the file is
            // written out and its embedded images are listed.
            const TestSupport::ToolResult images =
                TestSupport::runTool("pdfimages", {"-list", dir.write("out.pdf", pdf)});
            EXPECT_EQ(images.exitCode, 0);
            EXPECT_GE(images.out.count("\n"), 3) << images.out.toStdString(); // two header lines and an image
        } catch (const PDFExportError &error) {
            // An error in a case that should succeed ends the test here, before the empty optional
            // is read below.
            ASSERT_TRUE(c.error) << error.errorDescription().toStdString();
            EXPECT_EQ(error, PDFExportError::asyncContentFailed({*c.error}));
            EXPECT_EQ(error.errorDescription(), "PDF export stopped because rendering failed: " + *c.error + ".");
        }
    }
}

TEST(PdfRenderTest, FailurePathsOfThePage) {
    // These pages set the render state themselves instead of using the template, so each outcome
    // can be produced at will in the real engine. The late ready state is set after 100 ms, when
    // the page may already have loaded, and is found by polling.
    const struct {
        const char *name;
        QString html;
        PDFExportError error;
        const char *text;
    } cases[] = {
        {"never ready", "<!DOCTYPE html><html><body><article class=\"markdown-body\"><p>x</p></article></body></html>",
         PDFExportError::renderTimedOut(), "The document did not finish rendering before the PDF timeout."},
        {"failed",
         "<!DOCTYPE html><html><body><article class=\"markdown-body\"><p>x</p></article>"
         "<script>window.__nubrellRenderState={status:'failed',errors:['Mermaid: Parse error']};</script></body></html>",
         PDFExportError::asyncContentFailed({"Mermaid: Parse error"}),
         "PDF export stopped because rendering failed: Mermaid: Parse error."},
        {"failed without errors",
         "<!DOCTYPE html><html><body><p>x</p><script>window.__nubrellRenderState={status:'failed',errors:[]};</script></body></html>",
         PDFExportError::asyncContentFailed({"unexpected"}), "PDF export stopped because rendering failed: unexpected."},
        {"ready with errors",
         "<!DOCTYPE html><html><body><p>x</p><script>setTimeout(function(){window.__nubrellRenderState="
         "{status:'ready',errors:['MathJax: a','highlight.js: b']};},100);</script></body></html>",
         PDFExportError::asyncContentFailed({"MathJax: a", "highlight.js: b"}),
         "PDF export stopped because rendering failed: MathJax: a, highlight.js: b."},
        {"broken data image",
         "<!DOCTYPE html><html><body><img src=\"data:image/png;base64,AAAA\">"
         "<script>window.__nubrellRenderState={status:'ready',errors:['x']};</script></body></html>",
         PDFExportError::asyncContentFailed({"x", "local images: an embedded image"}),
         "PDF export stopped because rendering failed: x, local images: an embedded image."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The page that never reports a state has to wait out the whole limit, which is 1.5 s with
        // this exporter.
        PDFExporter exporter = quickExporter();
        try {
            await(exporter.renderPDF(c.html, std::nullopt, kA4));
            ADD_FAILURE() << "no error";
        } catch (const PDFExportError &error) {
            // In the last case the image error is added after the page's own, although the page
            // says it is ready. An image given as data has no file name, so it is called an
            // embedded image.
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(error.errorDescription(), QString::fromUtf8(c.text));
        }
    }
}

TEST(PdfRenderTest, PageCannotNavigateToALocalFile) {
    TestSupport::ScratchDir dir;
    const QString secret = dir.write("secret.txt", "SECRETFILETEXT\n");
    // The refresh asks the page to go to the file at once, after 0 seconds. The navigation must be
    // refused without failing the export, so the original text is still printed.
    const QString html =
        page("<p>Document text</p>\n<meta http-equiv=\"refresh\" content=\"0;url=" + QUrl::fromLocalFile(secret).toString() + "\">");
    const QByteArray pdf = render(html);
    const QString text = pageTexts(pdfWords(pdf), PdfFixtures::pageCount(pdf)).join(' ');
    EXPECT_TRUE(text.contains("Document text"));
    EXPECT_FALSE(text.contains("SECRETFILETEXT"));
}

TEST(PdfRenderTest, ExportWritesAReadablePdf) {
    TestSupport::ScratchDir dir;
    const QString destination = dir.filePath("out.pdf");
    PDFExporter exporter;
    const ExportRequest request(page("<h1>Title</h1>\n<p>Exported body</p>"),
                                RenderContext(std::nullopt, "Title", RenderPurpose::pdfExport),
                                QUrl::fromLocalFile(destination));
    // This is the one test here that goes through exportDocument, which writes to the destination
    // of the request and hands back no bytes. The file is therefore read with outside tools.
    await(exporter.exportDocument(request));
    const TestSupport::ToolResult check = TestSupport::runTool("qpdf", {"--check", destination});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // The dash as the second argument makes pdftotext write to standard output, where the text can
    // be picked up.
    const TestSupport::ToolResult text = TestSupport::runTool("pdftotext", {destination, "-"});
    EXPECT_TRUE(text.out.contains("Title")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("Exported body"));
}

TEST(PdfRenderTest, WideDocumentIsScaledIntoTheContentWidth) {
    // The div is about twice as wide as the 595 pixels of the A4 view. WIDERIGHT floats to its far
    // end and would fall off the paper unless the document is scaled down, to at most 523.28 /
    // 1200 = 0.44 points per pixel.
    const QString html = page("<p>Start of the document</p>\n<div style=\"width:1200px\">WIDELEFT<span style=\"float:right\">WIDERIGHT</span></div>");
    const QByteArray pdf = render(html);
    const std::vector<Word> shown = pdfWords(pdf);
    expectEveryWordInside(shown, PDFPageLayout::contentRect(kA4));
    const QString text = pageTexts(shown, PdfFixtures::pageCount(pdf)).join(' ');
    EXPECT_TRUE(text.contains("WIDELEFT"));
    EXPECT_TRUE(text.contains("WIDERIGHT"));
}

TEST(PdfRenderSessionRealTest, MeasuresTheLaidOutPage) {
    const struct {
        const char *name;
        QString html;
        int breakpoints;
    } cases[] = {
        // p, table, two rows, pre, then the two non-empty code lines.
        {"blocks, rows and code lines",
         page("<p>a</p>\n<table><tbody><tr><td>1</td></tr><tr><td>2</td></tr></tbody></table>\n"
              "<pre><code>first\n\nthird</code></pre>"),
         7},
        {"no markdown-body", "<!DOCTYPE html><html><body><p>a</p><pre>x\ny</pre></body></html>", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Measuring needs a loaded page but not the ready state, so the wait for the render state
        // is left out here.
        PDFRenderSession session(kA4, WebEnginePdfPage::create(kA4));
        await(session.loadHTML(c.html, std::nullopt, {}));
        const PDFRenderSession::ContentSize size = await(session.contentSize());
        // The view has whole pixels, so the measured width is 595 and not the paper's 595.28. The
        // document is shorter than the view, whose height of 842 is then the least that is
        // measured.
        EXPECT_EQ(size.width, 595);
        EXPECT_GE(size.height, 842);
        const QList<double> offsets = await(session.paginationBreakpoints());
        // Ends the test on a wrong count, as the checks below read the offsets by index.
        ASSERT_EQ(offsets.size(), c.breakpoints);
        if (c.breakpoints == 7) {
            // Blocks and rows in document order, then the code lines below the code block's top.
            EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.begin() + 5));
            EXPECT_GT(offsets[5], offsets[4]);
            // The empty second line gives no offset of its own but still takes up its height, so
            // the two code lines lie more than one line apart.
            EXPECT_GT(offsets[6], offsets[5] + 20) << "an empty line lies between";
        }
    }
}

TEST(PdfRenderTest, EachPageCarriesOnlyItsOwnTextAndSharedFonts) {
    QString body;
    for (int i = 1; i <= 60; ++i)
        body += QStringLiteral("<p>Paragraph%1 holds a sentence or two of ordinary text, long enough to wrap onto a "
                               "second line of the page and to take some room.</p>\n")
                    .arg(i, 2, 10, QLatin1Char('0'));
    // The baseline for the size comparison: a page from the same template, which already carries
    // the fonts and the fixed parts of a PDF.
    const QByteArray one = render(page("<p>Paragraph01 alone.</p>"));
    const QByteArray pdf = render(page(body));
    // The buffer is declared before the document that reads from it, so it is destroyed after it.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const int pages = document.pageCount();
    ASSERT_GE(pages, 3);
    // Slices keep only what they may show; a page carrying the whole tall page would hold every
    // paragraph. A line at a cut may be kept, clipped, on the page above.
    static const QRegularExpression label(QStringLiteral("Paragraph\\d\\d"));
    int labels = 0;
    for (int i = 0; i < pages; ++i)
        labels += int(document.getAllText(i).text().count(label));
    EXPECT_GE(labels, 60);
    // Allows one repeated label for each page. If every page held the whole document, three pages
    // would already give 180 labels against a limit of 63.
    EXPECT_LE(labels, 60 + pages);
    // Fonts are written once, not once per page (each page adds about 1.7 KB of text).
    const double perPage = double(pdf.size() - one.size()) / (pages - 1);
    // Subtracting the one-page file removes what is written once, and dividing by pages - 1
    // spreads the rest over the added pages. Fonts repeated on each page would push this above
    // 3072 bytes.
    EXPECT_LT(perPage, 3 * 1024) << pdf.size() << " bytes for " << pages << " pages, " << one.size() << " for one";
}

// Elements named after what the page's own scripts read (the document's members, a form's,
// their globals) shadow those names; the PDF is the same as without them.
TEST(PdfRenderTest, ClobberingElementsChangeNothingInThePdf) {
    // The label is followed by the word "paragraph", which begins with the same four letters and
    // is told apart by its missing digits.
    QString paragraphs;
    for (int i = 1; i <= 60; ++i)
        paragraphs += QStringLiteral("<p>para%1 a paragraph of words that fills a line or two of the page.</p>\n")
                          .arg(i, 2, 10, QLatin1Char('0'));
    // Each entry is put before the same sixty paragraphs. The img elements have no source, and the
    // render must not report them as broken images, since any export error counts as a failure
    // below.
    const std::pair<const char *, QString> cases[] = {
        {"documentElement", "<img name=\"documentElement\">"},
        {"two documentElements and a body form",
         "<img name=\"documentElement\"><img name=\"documentElement\"><form name=\"body\"><input name=\"x\"></form>"},
        {"members and globals",
         "<img name=\"images\"><img name=\"fonts\"><img name=\"styleSheets\">"
         "<img name=\"createTreeWalker\"><img name=\"createRange\"><img name=\"URL\">"
         "<img id=\"__nubrellRenderState\"><img id=\"__corvaneTallPrint\"><img id=\"dom\">"
         "<form><input name=\"getBoundingClientRect\"></form>"},
    };
    for (const auto &[name, clobbering] : cases) {
        SCOPED_TRACE(name);
        QByteArray pdf;
        try {
            pdf = render(page(clobbering + paragraphs));
        } catch (const PDFExportError &error) {
            // Records the failure and goes on, so that one clobbered name does not hide the
            // results of the other cases.
            ADD_FAILURE() << error.errorDescription().toStdString();
            continue;
        }
        ASSERT_TRUE(pdf.startsWith("%PDF-"));
        // Shadowing could also spoil the measuring without an error, for example by losing the
        // breakpoints, so the lines are checked for being whole, in order and present once.
        expectWholeLinesInOrder(pdf, QStringLiteral("para"), 60, 2);
    }
}
