/*
 * Checks that formulas pass through the Markdown renderer as typed, while prices, code and escaped
 * brackets stay ordinary text. One table gives Markdown with the exact body expected; a second
 * group takes cmark-gfm's own HTML as the expected result, so escapes cannot drift from the
 * standard renderer. The remaining tests cover places where math meets other features: wikilink
 * labels, heading ids, and documents that already use private-use characters.
 */
#include "MarkdownRenderer.h"
#include "ProtectedMath.h"

#include <gtest/gtest.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>

namespace {

QString body(const char *markdown) { return MarkdownRenderer::renderBody(QString::fromUtf8(markdown), std::nullopt); }

struct MathCase {
    const char *name;
    const char *markdown;
    const char *html; // the body: what MathJax finds in the page's text, HTML-escaped
};

class MathReachesMathJax : public testing::TestWithParam<MathCase> {};

// The whole body is compared, closing newline included, so a lost line break or an extra element
// fails as well as a damaged formula.
TEST_P(MathReachesMathJax, AsWritten) { EXPECT_EQ(body(GetParam().markdown), QString::fromUtf8(GetParam().html)); }

// Two layers of escapes are at work: the C++ text "\\\\(" is \\( in Markdown and must come out as
// \( for MathJax. A dollar that delimits nothing gets a span of its own, because MathJax does not
// pair delimiters across elements: "$5 and $10" keeps two lone dollars instead of becoming a
// formula "5 and ".
const MathCase kMathCases[] = {
    {"MatrixRowsKeepTheirDoubleBackslash", "$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$",
     "<p>$$\n\\begin{pmatrix} a &amp; b \\\\ c &amp; d \\end{pmatrix}\n$$</p>\n"},
    {"InlineParenthesesShowOneBackslash", "so \\\\(x^2\\\\) holds", "<p>so \\(x^2\\) holds</p>\n"},
    {"DisplayBracketsShowOneBackslash", "\\\\[\\sum_{i=1}^n i\\\\]", "<p>\\[\\sum_{i=1}^n i\\]</p>\n"},
    {"InsideBackslashMathNothingIsMarkdown", "\\\\(a*b*c \\, \\\\ x_1 + y_1 \\{z\\}\\\\)",
     "<p>\\(a*b*c \\, \\\\ x_1 + y_1 \\{z\\}\\)</p>\n"},
    {"BackslashDisplaySpansLines", "\\\\[\na \\\\ *b*\n\\\\]", "<p>\\[\na \\\\ *b*\n\\]</p>\n"},
    // Items of tight lists keep their paragraphs (unlike cmark-gfm's renderer), so not in the table below.
    {"EscapedBracketsAreNoTaskMarker", "- \\[ \\] not a task\n- \\[x\\] nor this",
     "<ul>\n<li><p>[ ] not a task</p>\n</li>\n<li><p>[x] nor this</p>\n</li>\n</ul>\n"},
    {"UnclosedBackslashMathIsText", "\\\\(a *b*", "<p>\\(a <em>b</em></p>\n"},
    {"ThinSpaceStays", "$a\\,b$", "<p>$a\\,b$</p>\n"},
    {"AsterisksAreNotEmphasis", "$a*b*c$ and $x_1 + y_1$", "<p>$a*b*c$ and $x_1 + y_1$</p>\n"},
    {"QuotesStayStraight", "$f'(x) = \"y\"$", "<p>$f&#39;(x) = &quot;y&quot;$</p>\n"},
    {"LessThanIsEscapedForHTMLOnly", "$a<b$", "<p>$a&lt;b$</p>\n"},
    {"PricesStayText", "Price is $5 and $10", "<p>Price is <span>$</span>5 and <span>$</span>10</p>\n"},
    {"ClosingDollarBeforeADigitDoesNotClose", "$x$5 costs", "<p><span>$</span>x<span>$</span>5 costs</p>\n"},
    {"SpaceInsideTheDelimitersIsNotMath", "$ a$ and $b $", "<p><span>$</span> a<span>$</span> and <span>$</span>b <span>$</span></p>\n"},
    {"EscapedDollarsAreText", "\\$a\\$", "<p><span>$</span>a<span>$</span></p>\n"},
    {"CodeSpanIsNotTouched", "`$a*b*c$` and `\\\\(x\\\\)`", "<p><code>$a*b*c$</code> and <code>\\\\(x\\\\)</code></p>\n"},
    {"CodeSpanBetweenDollarsIsNotAClosingDelimiter", "Use $HOME or `x$`", "<p>Use <span>$</span>HOME or <code>x$</code></p>\n"},
    {"FencedCodeIsNotTouched", "```\n$a*b*c$ \\\\(x\\\\)\n```", "<pre><code>$a*b*c$ \\\\(x\\\\)\n</code></pre>\n"},
    {"IndentedCodeIsNotTouched", "para\n\n    $a*b*c$", "<p>para</p>\n<pre><code>$a*b*c$\n</code></pre>\n"},
    {"SpanNeverCrossesABlankLine", "$a\n\nb$", "<p><span>$</span>a</p>\n<p>b<span>$</span></p>\n"},
    {"DisplayInABlockQuoteLosesTheQuoteMarkers", "> $$\n> a \\\\\n> b\n> $$",
     "<blockquote>\n<p>$$\na \\\\\nb\n$$</p>\n</blockquote>\n"},
    {"BarsInsideMathDoNotSplitTableCells", "| a | b |\n|---|---|\n| $|x|$ | y |",
     "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>$|x|$</td>\n<td>y</td>\n</tr>\n</tbody>\n</table>\n"},
    {"LinkDestinationKeepsItsText", "[a](http://x.example/$y$)", "<p><a href=\"http://x.example/$y$\">a</a></p>\n"},
    {"RawHTMLKeepsItsText", "<div title=\"$a*b$\">\n\n$c*d$\n\n</div>", "<div title=\"$a*b$\">\n<p>$c*d$</p>\n</div>\n"},
    {"UnclosedDisplayIsText", "$$ a", "<p><span>$</span><span>$</span> a</p>\n"},
};

// The case's name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, MathReachesMathJax, testing::ValuesIn(kMathCases),
                         [](const testing::TestParamInfo<MathCase> &info) { return std::string(info.param.name); });

// cmark-gfm's own HTML for `markdown`, parsed with the pipeline's options and extensions (raw
// HTML passes, as in the pipeline).
QString cmarkHTML(const char *markdown) {
    // Needed before the lookup below, which finds no extension by name until the core ones are
    // registered. It may be called repeatedly, as happens here with one call per case.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_SMART);
    for (const char *name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, markdown, std::strlen(markdown));
    // The finished tree belongs to the caller, apart from the parser, which is why both are freed
    // below.
    cmark_node *root = cmark_parser_finish(parser);
    // Without the unsafe option the renderer would replace the <i> tags of one case by a comment.
    // The extension list is the parser's own, so the parser must still exist here.
    char *html = cmark_render_html(root, CMARK_OPT_SMART | CMARK_OPT_UNSAFE, cmark_parser_get_syntax_extensions(parser));
    const QString out = QString::fromUtf8(html);
    // The text was copied into the QString above; the buffer itself comes from the C allocator and
    // is released with free, not delete.
    std::free(html);
    cmark_node_free(root);
    cmark_parser_free(parser);
    return out;
}

class BackslashEscapesStayEscapes : public testing::TestWithParam<const char *> {};

TEST_P(BackslashEscapesStayEscapes, AsCmarkGfmRendersThem) { EXPECT_EQ(body(GetParam()), cmarkHTML(GetParam())); }

// Here Markdown sees a single backslash, as in \[0\], which is an escape and shows a plain
// bracket. The doubled backslash in the table above is what opens math.
INSTANTIATE_TEST_SUITE_P(Lines, BackslashEscapesStayEscapes,
                         testing::Values("array\\[0\\] and f\\(x\\)", "\\[\\[<i>x0</i>, <i>y0</i>\\]\\]",
                                         "\\( a \\) then \\[ b \\]\nacross \\(lines\\]", "> quoted \\[1\\] and \\(2\\)",
                                         "| a\\[i\\] | b |\n|---|---|\n| \\(x\\) | \\[y\\] |"));

// Each expected label runs from the tag's closing bracket to </a>, so it must be the link's entire
// text. A single ] does not end the label, and \( keeps the backslash it would lose in a
// paragraph.
TEST(ProtectedMath, WikilinkLabelShowsItsBracketsAndBackslashesAsWritten) {
    const struct {
        const char *markdown;
        const char *label;
    } cases[] = {
        {"[[Note|a[b]c]]", ">a[b]c</a>"},
        {"[[Note|f\\(x\\) and \\[y]]", ">f\\(x\\) and \\[y</a>"},
    };
    for (const auto &c : cases) {
        const QString out = body(c.markdown);
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.label))) << c.markdown << " -> " << out.toStdString();
    }
}

// In the id each run of other characters becomes one hyphen and none is left at the end: "Energy
// $E=m*c^2$" gives energy-e-m-c-2. The text is checked only at the heading's end, which leaves
// open what stands between the tag and the text.
TEST(ProtectedMath, HeadingWithMathKeepsItInItsTextAndId) {
    const QString out = body("## Energy $E=m*c^2$");
    EXPECT_TRUE(out.contains(QStringLiteral("<h2 id=\"energy-e-m-c-2\">"))) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("Energy $E=m*c^2$</h2>\n"))) << out.toStdString();
}

TEST(ProtectedMath, PlaceholderCharacterIsOneTheDocumentDoesNotUse) {
    // The document already holds the first private-use character: its own text stays as written.
    const QString markdown = QString(QChar(0xE000)) + QStringLiteral("0") + QChar(0xE000) + QStringLiteral(" $a*b$");
    // Just one span may be found: the private-use characters around the 0 are no math. A span
    // keeps its dollar delimiters.
    const ProtectedMath math(markdown);
    ASSERT_EQ(math.spans().size(), 1u);
    EXPECT_EQ(math.spans()[0], QByteArray("$a*b$"));
    EXPECT_EQ(MarkdownRenderer::renderBody(markdown, std::nullopt),
              QStringLiteral("<p>") + QChar(0xE000) + QStringLiteral("0") + QChar(0xE000) + QStringLiteral(" $a*b$</p>\n"));
}

} // namespace
