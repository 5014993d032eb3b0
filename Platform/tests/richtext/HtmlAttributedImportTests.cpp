/*
 * Checks how HTML turns into a list of paragraphs, each made of runs that carry text, font
 * attributes and an optional link. Most tests import a small snippet, then either compare the
 * plain text of the paragraphs or look up one run by its text and check its attributes. One test
 * also calls the clean-up step withoutChrome directly, to see what is left of the markup itself.
 */
#include "TestSupport.h"
#include "richtext/HtmlAttributedImport.h"

#include <QUrl>

using Platform::AttributedLink;
using Platform::AttributedParagraph;
using Platform::AttributedRun;
using Platform::HtmlAttributedImport;

namespace {

QString textOf(const AttributedParagraph &paragraph) {
    QString text;
    for (const auto &run : paragraph.runs)
        text += run.text;
    return text;
}

// Gives one entry per paragraph, empty ones included; tests that don't care about blank paragraphs
// remove them afterwards.
QStringList textsOf(const QList<AttributedParagraph> &paragraphs) {
    QStringList texts;
    for (const auto &paragraph : paragraphs)
        texts.append(textOf(paragraph));
    return texts;
}

// The first run whose text holds the given text (Qt merges neighbours of equal format).
AttributedRun runWithText(const QList<AttributedParagraph> &paragraphs, const QString &text) {
    // Runs are searched in document order with a case-sensitive substring match, so a short text
    // must not occur in an earlier run. Looking up "em" finds the <em> run only because it comes
    // before "em-size".
    for (const auto &paragraph : paragraphs)
        for (const auto &run : paragraph.runs)
            if (run.text.contains(text))
                return run;
    // Records a failure without stopping the test; the caller goes on with a default run.
    ADD_FAILURE() << "no run " << text.toStdString();
    return {};
}

} // namespace

TEST(HtmlAttributedImport, HeadingsKeepLevelAndQtSizes) {
    const auto paragraphs = HtmlAttributedImport::import(QStringLiteral(
        "<h1>One</h1><h2>Two</h2><h3>Three</h3><h4>Four</h4><h5>Five</h5><h6>Six</h6><p>Body</p>"));
    ASSERT_EQ(paragraphs.size(), 7);
    struct Expected {
        int level;
        double size;
        bool bold;
    };
    // Against the 12 pt body the headings scale by 2, 1.5, 1.2, 1 and 0.8 for h1 to h5, while h6
    // is back at 12. Level 0 marks a paragraph that is no heading.
    const Expected expected[] = {{1, 24, true}, {2, 18, true}, {3, 14.4, true}, {4, 12, true},
                                 {5, 9.6, true}, {6, 12, true}, {0, 12, false}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paragraphs[i].headingLevel, expected[i].level);
        // Stops here if the paragraph was split or is empty, as runs[0] is read next.
        ASSERT_EQ(paragraphs[i].runs.size(), 1);
        // The tolerance is there because 14.4 and 9.6 have no exact binary form.
        EXPECT_NEAR(paragraphs[i].runs[0].pointSize, expected[i].size, 1e-9);
        EXPECT_EQ(paragraphs[i].runs[0].bold, expected[i].bold);
    }
}

TEST(HtmlAttributedImport, CharacterAttributes) {
    const auto paragraphs = HtmlAttributedImport::import(QStringLiteral(
        "<p><em>em</em> <strong>strong</strong> <del>deleted</del> <s>struck</s> <u>underlined</u> <code>code</code> "
        "<span style=\"font-family: 'IBM Plex Mono'\">plex</span> <span style=\"font-family: Menlo, monospace\">menlo</span> "
        "<span style=\"font-size:30px\">px</span> <span style=\"font-size:20.5pt\">pt</span> "
        "<span style=\"font-size:23.9px\">fraction</span> <span style=\"font-size:2em\">em-size</span></p>"));
    struct Case {
        const char *text;
        bool bold, italic, strike, underline, fixedPitch;
        double size;
    };
    // Each text names the element or style it sits in. Sizes are expected as the bare number: 30px
    // gives a pointSize of 30, with no conversion from px to pt. Both the named Plex Mono family
    // and the Menlo list with its monospace fallback have to count as fixed pitch.
    const Case cases[] = {
        {"em", false, true, false, false, false, 12},     {"strong", true, false, false, false, false, 12},
        {"deleted", false, false, true, false, false, 12}, {"struck", false, false, true, false, false, 12},
        {"underlined", false, false, false, true, false, 12},      {"code", false, false, false, false, true, 12},
        {"plex", false, false, false, false, true, 12},   {"menlo", false, false, false, false, true, 12},
        {"px", false, false, false, false, false, 30},    {"pt", false, false, false, false, false, 20.5},
        // Qt drops fractional px and relative units: the default size remains.
        {"fraction", false, false, false, false, false, 12}, {"em-size", false, false, false, false, false, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const AttributedRun run = runWithText(paragraphs, QString::fromUtf8(c.text));
        EXPECT_EQ(run.bold, c.bold);
        EXPECT_EQ(run.italic, c.italic);
        EXPECT_EQ(run.strike, c.strike);
        EXPECT_EQ(run.underline, c.underline);
        EXPECT_EQ(run.fixedPitch, c.fixedPitch);
        EXPECT_DOUBLE_EQ(run.pointSize, c.size);
        EXPECT_FALSE(run.link);
    }
}

// An href that works as a URL is kept as written, and one that doesn't is kept as plain text
// instead of being dropped.
TEST(HtmlAttributedImport, LinksNeedANonEmptyHref) {
    const auto paragraphs = HtmlAttributedImport::import(QStringLiteral(
        "<h2 id=\"intro\">Intro</h2>"
        "<p><a href=\"HTTPS://Example.COM/x%20y\">web</a> <a>bare</a> <a href=\"\">empty</a> "
        "<a href=\"notes.md?a=1&amp;b=2\">relative</a> <a href=\"http://x/a b\">spaced</a></p>"));
    // Qt marks the heading's id as an anchor (with an empty href) on its first letter.
    ASSERT_EQ(paragraphs[0].headingLevel, 2);
    // The anchor can split the heading into several runs, so each of them is checked.
    for (const auto &run : paragraphs[0].runs)
        EXPECT_FALSE(run.link) << run.text.toStdString();
    EXPECT_FALSE(runWithText(paragraphs, QStringLiteral("bare")).link);
    EXPECT_FALSE(runWithText(paragraphs, QStringLiteral("empty")).link);
    // The upper-case scheme and host and the %20 have to survive, so a parsed and normalised form
    // of the URL would not match.
    EXPECT_EQ(runWithText(paragraphs, QStringLiteral("web")).link,
              (AttributedLink{AttributedLink::Kind::url, QStringLiteral("HTTPS://Example.COM/x%20y")}));
    // The &amp; entity is decoded to & by the HTML parsing, and the relative address is not
    // resolved against anything.
    EXPECT_EQ(runWithText(paragraphs, QStringLiteral("relative")).link,
              (AttributedLink{AttributedLink::Kind::url, QStringLiteral("notes.md?a=1&b=2")}));
    // The raw space makes this the text kind, with the string unchanged.
    EXPECT_EQ(runWithText(paragraphs, QStringLiteral("spaced")).link,
              (AttributedLink{AttributedLink::Kind::text, QStringLiteral("http://x/a b")}));
}

TEST(HtmlAttributedImport, BlocksListsTablesAndPreformattedText) {
    // The snippet holds line breaks between tags, as generated HTML does; they must not show up as
    // text in the result.
    const auto paragraphs = HtmlAttributedImport::import(QStringLiteral(
        "<ul>\n<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> done</li>\n<li>open</li>\n</ul>\n"
        "<ol>\n<li><p>first</p>\n</li>\n<li><p>second</p>\n</li>\n</ol>\n"
        "<table>\n<thead>\n<tr>\n<th>A</th>\n<th>B</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n<td>2</td>\n</tr>\n</tbody>\n</table>\n"
        "<pre><code>int x;\n\ty;\n</code></pre>\n<p>line<br />\nnext<img src=\"x.png\" /></p>"));
    QStringList texts = textsOf(paragraphs);
    // Blank paragraphs around lists and tables are dropped, so the test does not fix their number
    // or place.
    texts.removeAll(QString());
    // List markers become part of the text, and the checkbox leaves nothing behind. Table cells
    // come row by row, one paragraph each. Each line of the preformatted block is its own
    // paragraph with its tab kept, while <br /> stays inside the paragraph as U+2028 and the image
    // becomes the placeholder U+FFFC.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("• done"), QStringLiteral("• open"), QStringLiteral("1. first"),
                                  QStringLiteral("2. second"), QStringLiteral("A"), QStringLiteral("B"),
                                  QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("int x;"),
                                  QStringLiteral("\ty;"), QStringLiteral("line\u2028next\uFFFC")}));
    // The header cell's bold comes from <th> alone, as the snippet has no styling.
    EXPECT_TRUE(runWithText(paragraphs, QStringLiteral("A")).bold);
}

TEST(HtmlAttributedImport, OrderedListsKeepTheirStartNumber) {
    // Covers a start above 1, a nested list without one, zero and a negative number, plus
    // upper-case tags and single quotes. The empty list has no items to show, and it must not
    // shift the start numbers of the lists after it.
    QStringList texts = textsOf(HtmlAttributedImport::import(QStringLiteral(
        "<ol start=\"3\">\n<li>three</li>\n<li>four<ol>\n<li>inner one</li>\n</ol></li>\n</ol>\n<ol></ol>\n"
        "<ul>\n<li>bullet</li>\n</ul>\n<OL START='0'>\n<li>zero</li>\n</OL>\n<ol start=\"-2\"><li>minus two</li></ol>")));
    texts.removeAll(QString());
    // The outer list counts on from its start, 3 then 4, while the nested one begins at 1 again.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("3. three"), QStringLiteral("4. four"), QStringLiteral("1. inner one"),
                                  QStringLiteral("• bullet"), QStringLiteral("0. zero"), QStringLiteral("-2. minus two")}));
}

TEST(HtmlAttributedImport, ScriptsStylesAndPageChromeAreRemoved) {
    // Qt's import slows down badly on "<" inside scripts; MathJax and Mermaid are megabytes of it.
    const QString script = QStringLiteral("if (a < b && c <d) { x = '<p>hidden</p>'; }\n").repeated(40000);
    // The markup varies on purpose: an upper-case STYLE with an attribute, a closing tag with a
    // space before its bracket, and a bare "<" in a second script. The corvane-toc-list class
    // appears twice, inside the nav, which has to go, and on a div of its own, whose text has to
    // stay.
    const QString html = QStringLiteral(
        "<html><head><style>p { color: red }</style><STYLE media=\"print\">x</STYLE></head><body><article>"
        "<nav class=\"corvane-intelligence corvane-toc\" aria-label=\"Table of contents\">\n<div class=\"corvane-eyebrow\">On this page</div>\n"
        "<div class=\"corvane-toc-list\">\n<a class=\"corvane-toc-link corvane-toc-level-2\" href=\"#a\">A</a>\n</div>\n</nav>\n"
        "<h2 id=\"a\"><a class=\"corvane-heading-anchor\" href=\"#a\" aria-label=\"Link to this heading\">#</a>Heading</h2>\n"
        "<div class=\"corvane-toc-list\">kept</div>"
        "<p>Body</p></article><script nonce=\"n\">") + script + QStringLiteral("</script >\n<script>x<y</script></body></html>");
    // The prepared markup is checked on its own, because the imported text alone would not tell
    // whether scripts and styles were cut before Qt's import saw them.
    const QString prepared = HtmlAttributedImport::withoutChrome(html);
    EXPECT_FALSE(prepared.contains(QLatin1String("<script"), Qt::CaseInsensitive));
    EXPECT_FALSE(prepared.contains(QLatin1String("<style"), Qt::CaseInsensitive));
    EXPECT_FALSE(prepared.contains(QLatin1String("corvane-heading-anchor")));
    EXPECT_FALSE(prepared.contains(QLatin1String("On this page")));

    QStringList texts = textsOf(HtmlAttributedImport::import(html));
    texts.removeAll(QString());
    // The heading loses the "#" of its anchor link but keeps its own text.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Heading"), QStringLiteral("kept"), QStringLiteral("Body")}));
}

TEST(HtmlAttributedImport, LoadsNoResources) {
    TestSupport::ScratchDir dir;
    // The style sheet really exists on disk and would change both attributes checked below, so a
    // run that is neither struck nor bold shows that it was not applied.
    const QString css = dir.write(QStringLiteral("strike.css"), "p { text-decoration: line-through; font-weight: bold }");
    const QString href = QUrl::fromLocalFile(css).toString();
    const auto paragraphs = HtmlAttributedImport::import(
        QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head><body><p>plain</p></body></html>").arg(href));
    const AttributedRun run = runWithText(paragraphs, QStringLiteral("plain"));
    EXPECT_FALSE(run.strike);
    EXPECT_FALSE(run.bold);
}

// A null string still yields one paragraph, not an empty list. Its text is checked through textOf,
// which is empty both for no runs and for runs without text.
TEST(HtmlAttributedImport, EmptyPageIsOneEmptyParagraph) {
    const auto paragraphs = HtmlAttributedImport::import(QString());
    ASSERT_EQ(paragraphs.size(), 1);
    EXPECT_TRUE(textOf(paragraphs[0]).isEmpty());
}
