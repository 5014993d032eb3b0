/*
 * Pins the exact HTML that MarkdownHTMLFormatter writes for small Markdown samples. Tables of
 * name, source and expected HTML feed one parameterized test, which formats the source and
 * compares the whole string, so even a changed newline fails. Two plain tests follow: one walks
 * the parsed tree for kinds and line numbers, the other feeds odd characters. The cases share no
 * mutable state and can run in any order.
 */
#include "MarkdownDocument.h"
#include "MarkdownHTMLFormatter.h"

#include <gtest/gtest.h>

namespace {

// One table row. GoogleTest builds the test's name from `name`, so it must be unique within its
// table and hold only letters, digits and underscores.
struct FormatCase {
    const char *name;
    const char *markdown;
    const char *html;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FormatCase's namespace;
// without it a failure prints the struct's raw bytes.
void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.name; }

// The sample is read as UTF-8 up to its first NUL, so a table case cannot contain one.
QString formatted(const char *markdown) {
    return MarkdownHTMLFormatter::format(MarkdownDocument(QString::fromUtf8(markdown)));
}

class FormatterForms : public ::testing::TestWithParam<FormatCase> {};

// The output is compared as UTF-8 bytes, which is why the tables spell a curly quote as
// \xE2\x80\x9C.
TEST_P(FormatterForms, WritesTheFixedForm) {
    EXPECT_EQ(formatted(GetParam().markdown).toStdString(), std::string(GetParam().html));
}

std::string caseName(const ::testing::TestParamInfo<FormatCase> &info) { return info.param.name; }

// A plain newline stays a newline, while two trailing spaces or a backslash before it give `<br
// />`.
const FormatCase kBlocks[] = {
    {"AtxAndSetextHeadings", "# A\n\nB *b*\n===\n\n###### six #", "<h1>A</h1>\n<h1>B <em>b</em></h1>\n<h6>six</h6>\n"},
    {"ParagraphBreaks", "a\nb  \nc\\\nd", "<p>a\nb<br />\nc<br />\nd</p>\n"},
    {"BlockQuote", "> q\n>\n> r", "<blockquote>\n<p>q</p>\n<p>r</p>\n</blockquote>\n"},
    {"ThematicBreak", "***\n", "<hr />\n"},
    {"EmptyDocument", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Blocks, FormatterForms, ::testing::ValuesIn(kBlocks), caseName);

// The whole info string goes into the class, inner spaces kept and quotes escaped; only the space
// after the fence is trimmed, so `~~~ py` gives `language-py`.
const FormatCase kCode[] = {
    {"FullInfoString", "```js  title=\"a b\"\n<a>&'\n```", "<pre><code class=\"language-js  title=&quot;a b&quot;\">&lt;a&gt;&amp;&#39;\n</code></pre>\n"},
    {"FenceWithoutInfo", "```\nx\n```", "<pre><code>x\n</code></pre>\n"},
    {"TildeFence", "~~~ py\nx\n~~~", "<pre><code class=\"language-py\">x\n</code></pre>\n"},
    {"Indented", "    x <y>\n", "<pre><code>x &lt;y&gt;\n</code></pre>\n"},
    {"CodeSpan", "`a<b>'` and ``x ` y``", "<p><code>a&lt;b&gt;&#39;</code> and <code>x ` y</code></p>\n"},
    {"MarkupInsideCodeStaysEscaped", "```\n<h2>x</h2>\n```", "<pre><code>&lt;h2&gt;x&lt;/h2&gt;\n</code></pre>\n"},
};
INSTANTIATE_TEST_SUITE_P(Code, FormatterForms, ::testing::ValuesIn(kCode), caseName);

// Tight and loose lists give the same HTML, each text in a `<p>`. `start` is written only when the
// first number is not 1, so 0 and 3 show it. A checkbox stands before the item's paragraph, and
// needs text after the brackets.
const FormatCase kLists[] = {
    {"TightBulletList", "- a\n- b", "<ul>\n<li><p>a</p>\n</li>\n<li><p>b</p>\n</li>\n</ul>\n"},
    {"LooseBulletList", "* a\n\n* b", "<ul>\n<li><p>a</p>\n</li>\n<li><p>b</p>\n</li>\n</ul>\n"},
    {"OrderedFromOne", "1. x\n2. y", "<ol>\n<li><p>x</p>\n</li>\n<li><p>y</p>\n</li>\n</ol>\n"},
    {"OrderedFromThree", "3. x\n4. y", "<ol start=\"3\">\n<li><p>x</p>\n</li>\n<li><p>y</p>\n</li>\n</ol>\n"},
    {"OrderedFromZero", "0) x", "<ol start=\"0\">\n<li><p>x</p>\n</li>\n</ol>\n"},
    {"Nested", "- a\n  - b", "<ul>\n<li><p>a</p>\n<ul>\n<li><p>b</p>\n</li>\n</ul>\n</li>\n</ul>\n"},
    {"EmptyItem", "-\n", "<ul>\n<li></li>\n</ul>\n"},
    {"TaskItems", "- [ ] open\n- [x] done\n- [X] Done",
     "<ul>\n<li><input type=\"checkbox\" disabled=\"\" /> <p>open</p>\n</li>\n"
     "<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> <p>done</p>\n</li>\n"
     "<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> <p>Done</p>\n</li>\n</ul>\n"},
    {"OrderedTaskItem", "2. [ ] t", "<ol start=\"2\">\n<li><input type=\"checkbox\" disabled=\"\" /> <p>t</p>\n</li>\n</ol>\n"},
    {"BracketsWithoutSpaceAreText", "- [ ]", "<ul>\n<li><p>[ ]</p>\n</li>\n</ul>\n"},
};
INSTANTIATE_TEST_SUITE_P(Lists, FormatterForms, ::testing::ValuesIn(kLists), caseName);

// A column without colons gets no `align`, and a table without body rows gets no `<tbody>`. The
// short row `2|` is filled up with an empty cell.
const FormatCase kTables[] = {
    {"AlignmentsAndBody", "| a | b | c | d |\n|:-|:-:|-:|-|\n| 1 | 2 | 3 | *4* |",
     "<table>\n<thead>\n<tr>\n<th align=\"left\">a</th>\n<th align=\"center\">b</th>\n<th align=\"right\">c</th>\n<th>d</th>\n"
     "</tr>\n</thead>\n<tbody>\n<tr>\n<td align=\"left\">1</td>\n<td align=\"center\">2</td>\n<td align=\"right\">3</td>\n"
     "<td><em>4</em></td>\n</tr>\n</tbody>\n</table>\n"},
    {"HeadOnly", "| a |\n|---|", "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n</table>\n"},
    {"TwoBodyRowsAndEscapedPipe", "a|b\n-|-\n1|`x\\|y`\n2|", 
     "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n<td><code>x|y</code></td>\n</tr>\n"
     "<tr>\n<td>2</td>\n<td></td>\n</tr>\n</tbody>\n</table>\n"},
};
INSTANTIATE_TEST_SUITE_P(Tables, FormatterForms, ::testing::ValuesIn(kTables), caseName);

// An empty destination drops `href` or `src` altogether. A link's title is dropped, an image's is
// kept. The literal is split before `Don` because a hex escape takes every hex digit after it, and
// D is one.
const FormatCase kInlines[] = {
    {"EmphasisStrongStrikethrough", "*e* __s__ ~t~ ~~u~~", "<p><em>e</em> <strong>s</strong> <del>t</del> <del>u</del></p>\n"},
    {"SmartPunctuation", "\"Don't\" -- a --- b...", "<p>\xE2\x80\x9C" "Don\xE2\x80\x99t\xE2\x80\x9D \xE2\x80\x93 a \xE2\x80\x94 b\xE2\x80\xA6</p>\n"},
    {"TextIsEscaped", "a < b & c > d &amp; &copy;", "<p>a &lt; b &amp; c &gt; d &amp; \xC2\xA9</p>\n"},
    {"LinkWithTitleDropped", "[a *b*](http://x/?a=1&b=\"2\" \"T\")", "<p><a href=\"http://x/?a=1&amp;b=&quot;2&quot;\">a <em>b</em></a></p>\n"},
    {"EmptyDestinations", "[a]() [b](<>)", "<p><a>a</a> <a>b</a></p>\n"},
    {"ReferenceAndAutolink", "[r]\n<http://y>\n\n[r]: /u", "<p><a href=\"/u\">r</a>\n<a href=\"http://y\">http://y</a></p>\n"},
    {"BareAddressIsText", "see www.example.com", "<p>see www.example.com</p>\n"},
    // The description as plain text (for the page to show when the image cannot load).
    {"Images", "![alt *x* `c`\n<b>&amp;](p.png \"T\") ![n]() ![](q.png)",
     "<p><img src=\"p.png\" alt=\"alt x c &lt;b&gt;&amp;\" title=\"T\" /> <img alt=\"n\" /> <img src=\"q.png\" /></p>\n"},
};
INSTANTIATE_TEST_SUITE_P(Inlines, FormatterForms, ::testing::ValuesIn(kInlines), caseName);

// Raw HTML keeps its own quotes and bare `&`; Markdown is parsed again after the blank line that
// ends the block.
const FormatCase kRawHTML[] = {
    {"HTMLBlockVerbatim", "<div class=\"x\">\n*a* & b\n</div>\n\nafter", "<div class=\"x\">\n*a* & b\n</div>\n<p>after</p>\n"},
    {"InlineHTMLVerbatim", "a <span x='1'>b</span> <!-- c -->", "<p>a <span x='1'>b</span> <!-- c --></p>\n"},
    {"RawHeading", "<h2>Intro</h2>", "<h2>Intro</h2>\n"},
    {"ScriptIsNotFiltered", "<script>x</script>", "<script>x</script>\n"},
};
INSTANTIATE_TEST_SUITE_P(RawHTML, FormatterForms, ::testing::ValuesIn(kRawHTML), caseName);

TEST(MarkdownDocumentTree, RecordsSourcePositionsAndKinds) {
    const MarkdownDocument document(QStringLiteral("# T\n\n| a |\n|---|\n| b |\n"));
    const MarkdownNode heading = document.root().firstChild();
    ASSERT_EQ(heading.kind(), MarkdownNode::Kind::Heading);
    EXPECT_EQ(heading.sourceRange().startLine, 1);
    const MarkdownNode table = heading.nextSibling();
    ASSERT_EQ(table.kind(), MarkdownNode::Kind::Table);
    EXPECT_EQ(table.sourceRange().startLine, 3);
    // Lines count from 1: header on 3, delimiter row on 4, body row on 5.
    EXPECT_EQ(table.sourceRange().endLine, 5);
    EXPECT_TRUE(table.firstChild().tableRowIsHeader());
    EXPECT_FALSE(table.lastChild().tableRowIsHeader());
    EXPECT_EQ(table.lastChild().firstChild().kind(), MarkdownNode::Kind::TableCell);
}

TEST(MarkdownDocumentTree, AnyTextParsesAndFormats) {
    // NUL, lone surrogates and control characters are replaced or passed; nothing crashes.
    QString odd = QStringLiteral("a");
    odd += QChar(0);
    // A high surrogate with no low one after it, which has no valid UTF-8 form.
    odd += QChar(0xD800);
    odd += QStringLiteral("\x01\r\r\n*[`");
    const QString html = MarkdownHTMLFormatter::format(MarkdownDocument(odd));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<p>a")));
    EXPECT_FALSE(html.contains(QChar(0)));
}

} // namespace
