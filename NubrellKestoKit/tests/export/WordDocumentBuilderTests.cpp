/*
 * Checks the main document part that WordDocumentBuilder writes for a Word file. Tests build
 * paragraphs from attributed runs, pass them to documentXML() and compare the resulting XML as
 * text, mostly just the part inside the body element. Heading styles are also checked directly
 * through paragraphStyle(). For links the same builder is asked for its relationships()
 * afterwards, because the ids in the XML must match the entries in that list.
 */
#include "TestSupport.h"
#include "export/DOCXPackage.h"
#include "export/OOXMLEscaping.h"
#include "export/WordDocumentBuilder.h"

using Platform::AttributedLink;
using Platform::AttributedParagraph;
using Platform::AttributedRun;

namespace {

// The default of 12 points lies below the smallest heading size, 16, so a run made this way gives
// its paragraph no style unless the level does.
AttributedRun run(const QString &text, double size = 12) {
    AttributedRun r;
    r.text = text;
    r.pointSize = size;
    return r;
}

// The kind is passed separately from the address because both count: an http address of kind text
// does not become a hyperlink.
AttributedRun linkRun(const QString &text, const QString &href, AttributedLink::Kind kind = AttributedLink::Kind::url) {
    AttributedRun r = run(text);
    r.link = AttributedLink{kind, href};
    return r;
}

// The body of the main document part, between <w:body> and <w:sectPr>.
QString bodyOf(const QString &documentXML) {
    // 8 is the length of "<w:body>", so the result starts right after the tag. The section
    // properties follow the last paragraph directly, so their tag marks the end.
    const qsizetype start = documentXML.indexOf(QLatin1String("<w:body>")) + 8;
    return documentXML.mid(start, documentXML.indexOf(QLatin1String("<w:sectPr>")) - start);
}

// Uses a new builder for each call, so no link numbering carries over. Tests that need the
// relationships keep a builder of their own.
QString bodyFor(const QList<AttributedParagraph> &paragraphs) { return bodyOf(WordDocumentBuilder().documentXML(paragraphs)); }

} // namespace

// No paragraphs, a paragraph without runs and a heading whose only run is empty all give the same
// body. The level 1 and the 24 points of the last case would otherwise make it a Heading1.
TEST(WordDocumentBuilder, EmptyInputIsOneEmptyParagraph) {
    EXPECT_EQ(bodyFor({}), QStringLiteral("<w:p><w:r><w:t/></w:r></w:p>"));
    EXPECT_EQ(bodyFor({AttributedParagraph{}}), QStringLiteral("<w:p><w:r><w:t/></w:r></w:p>"));
    // A heading without text has no style either.
    EXPECT_EQ(bodyFor({AttributedParagraph{1, {run({}, 24)}}}), QStringLiteral("<w:p><w:r><w:t/></w:r></w:p>"));
}

TEST(WordDocumentBuilder, DocumentPartFrame) {
    // The one test that compares the whole part, including the declaration and the section
    // properties that bodyOf() cuts away. A run without formatting still gets an empty rPr
    // element, and other expected strings here rely on that.
    const QString xml = WordDocumentBuilder().documentXML({AttributedParagraph{0, {run(QStringLiteral("x"))}}});
    EXPECT_EQ(xml,
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n"
                             "  <w:body><w:p><w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">x</w:t></w:r></w:p>"
                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                             "w:bottom=\"1134\" w:left=\"1134\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>"
                             "</w:body>\n</w:document>"));
}

// Levels 1 to 3 decide the style on their own. For any other level tested the largest size does:
// from 24 points Heading1, from 19 Heading2, from 16 Heading3, below that none.
TEST(WordDocumentBuilder, ParagraphStyleFromLevelThenSize) {
    struct Case {
        int level;
        double largest;
        std::optional<QString> style;
    };
    // The sizes sit on both sides of each limit: 23.9 misses 24 but reaches 19, so it gives
    // Heading2. Level 5 with 24 points shows that a level above 3 falls back to the size, and
    // level 4 with 12 points that it may then have no style.
    const Case cases[] = {
        {0, 24, QStringLiteral("Heading1")}, {0, 23.9, QStringLiteral("Heading2")}, {0, 19, QStringLiteral("Heading2")},
        {0, 18.9, QStringLiteral("Heading3")}, {0, 16, QStringLiteral("Heading3")}, {0, 15.9, std::nullopt},
        // Qt's h2 and h3 are 18 and 14.4 pt: the level decides.
        {2, 18, QStringLiteral("Heading2")}, {3, 14.4, QStringLiteral("Heading3")}, {1, 12, QStringLiteral("Heading1")},
        {4, 12, std::nullopt}, {5, 24, QStringLiteral("Heading1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.largest);
        // The largest size of the paragraph counts, wherever it lies.
        const AttributedParagraph paragraph{c.level, {run(QStringLiteral("a")), run(QStringLiteral("b"), c.largest), run(QStringLiteral("c"), 8)}};
        EXPECT_EQ(WordDocumentBuilder::paragraphStyle(paragraph), c.style);
        // The style has to reach the XML as well. Without one, the run must follow the paragraph
        // tag directly, with no empty pPr element.
        const QString body = bodyFor({paragraph});
        if (c.style)
            EXPECT_TRUE(body.startsWith(QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"%1\"/></w:pPr><w:r>").arg(*c.style)));
        else
            EXPECT_TRUE(body.startsWith(QStringLiteral("<w:p><w:r>")));
    }
}

// WordprocessingML fixes the order of the elements inside rPr, so the comparison covers their
// sequence and not just their presence.
TEST(WordDocumentBuilder, RunPropertiesInSchemaOrder) {
    // An address starting with # gives the Hyperlink style without a hyperlink element around the
    // run, which keeps the expected text to the run itself.
    AttributedRun everything = linkRun(QStringLiteral("x"), QStringLiteral("#top"));
    everything.bold = everything.italic = everything.fixedPitch = everything.strike = everything.underline = true;
    // Leaves out the link, strike and underline, to show that the remaining elements keep their
    // order when those between them are absent.
    AttributedRun boldItalicCode = run(QStringLiteral("y"));
    boldItalicCode.bold = boldItalicCode.italic = boldItalicCode.fixedPitch = true;
    EXPECT_EQ(bodyFor({AttributedParagraph{0, {everything, boldItalicCode}}}),
              QStringLiteral("<w:p>"
                             "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/>"
                             "<w:b/><w:i/><w:strike/><w:u w:val=\"single\"/>"
                             "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F3F4F6\"/></w:rPr>"
                             "<w:t xml:space=\"preserve\">x</w:t></w:r>"
                             "<w:r><w:rPr><w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/><w:b/><w:i/>"
                             "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F3F4F6\"/></w:rPr>"
                             "<w:t xml:space=\"preserve\">y</w:t></w:r>"
                             "</w:p>"));
}

// Tabs and line separators are elements of their own in a run, so text around them is split: "a",
// a tab and "b" become two text elements with w:tab between them. Characters that are dropped do
// not split the text.
TEST(WordDocumentBuilder, TextEscapingAndSpecialCharacters) {
    struct Case {
        QString text;
        QString content; // what follows </w:rPr> in the run, or empty for no run at all
    };
    const QString t = QStringLiteral("<w:t xml:space=\"preserve\">%1</w:t>");
    // Quotes stay as they are in element text and need escaping just in attributes, which the last
    // check covers. The two surrogates are separated by "y", so neither forms a pair and both are
    // dropped, while the emoji is a proper pair and stays.
    const Case cases[] = {
        {QStringLiteral("a & b < c > d \"q\" 'a'"), t.arg(QStringLiteral("a &amp; b &lt; c &gt; d \"q\" 'a'"))},
        {QStringLiteral("a\tb"), t.arg(QStringLiteral("a")) + QStringLiteral("<w:tab/>") + t.arg(QStringLiteral("b"))},
        {QStringLiteral("line\u2028next"), t.arg(QStringLiteral("line")) + QStringLiteral("<w:br/>") + t.arg(QStringLiteral("next"))},
        {QStringLiteral("pic\uFFFC"), t.arg(QStringLiteral("pic"))},
        {QStringLiteral("\uFFFC"), QString()},
        // XML 1.0 cannot hold these at all.
        {QStringLiteral("a\u0001b\u001Cc\uFFFEd\uFFFFe"), t.arg(QStringLiteral("abcde"))},
        {QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00), t.arg(QStringLiteral("xy"))},
        {QStringLiteral("emoji \U0001F600 kept"), t.arg(QStringLiteral("emoji \U0001F600 kept"))},
        {QStringLiteral("\u0001"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString body = bodyFor({AttributedParagraph{0, {run(c.text)}}});
        // When dropping characters leaves nothing, the run disappears and the paragraph takes the
        // same form as an empty one.
        if (c.content.isEmpty())
            EXPECT_EQ(body, QStringLiteral("<w:p><w:r><w:t/></w:r></w:p>"));
        else
            EXPECT_EQ(body, QStringLiteral("<w:p><w:r><w:rPr></w:rPr>") + c.content + QStringLiteral("</w:r></w:p>"));
    }
    // Attribute values lose the control character too, and both kinds of quote are escaped.
    EXPECT_EQ(OOXMLEscaping::escapeAttribute(QStringLiteral("R&D <\"x\"> 'y'\u0002")),
              QStringLiteral("R&amp;D &lt;&quot;x&quot;&gt; &apos;y&apos;"));
}

TEST(WordDocumentBuilder, WebAndMailLinksGetOneRelationshipEach) {
    using Kind = AttributedLink::Kind;
    // Must outlive the call to documentXML(), which collects the relationships read below.
    WordDocumentBuilder builder;
    // Links a to e use http, https or mailto and become hyperlinks. The others keep the look of a
    // link but get no relationship: f to i because of their address, j because of its kind.
    const QString body = bodyOf(builder.documentXML({AttributedParagraph{
        0,
        {linkRun(QStringLiteral("a"), QStringLiteral("https://example.com/a")),
         linkRun(QStringLiteral("b"), QStringLiteral("mailto:team@example.com")),
         linkRun(QStringLiteral("c"), QStringLiteral("https://example.com/a")),
         linkRun(QStringLiteral("d"), QStringLiteral("HTTPS://Example.COM/x%20y")),
         linkRun(QStringLiteral("e"), QStringLiteral("http://plain.example")),
         linkRun(QStringLiteral("f"), QStringLiteral("file:///etc/hosts")),
         linkRun(QStringLiteral("g"), QStringLiteral("#section")),
         linkRun(QStringLiteral("h"), QStringLiteral("corvane-wikilink:Note")),
         linkRun(QStringLiteral("i"), QStringLiteral("ftp://example.com/f")),
         linkRun(QStringLiteral("j"), QStringLiteral("http://x/a b"), Kind::text)}}}));
    // Ids follow the first appearance of each address. The link c repeats the address of a and
    // reuses rIdLink1, so d gets rIdLink3. The scheme is matched in any case, but the target keeps
    // its spelling, capitals and percent escape included.
    EXPECT_EQ(builder.relationships(),
              (QList<DOCXPackage::Relationship>{{QStringLiteral("rIdLink1"), QStringLiteral("https://example.com/a")},
                                                {QStringLiteral("rIdLink2"), QStringLiteral("mailto:team@example.com")},
                                                {QStringLiteral("rIdLink3"), QStringLiteral("HTTPS://Example.COM/x%20y")},
                                                {QStringLiteral("rIdLink4"), QStringLiteral("http://plain.example")}}));
    const auto styled = [](const char *text) {
        return QStringLiteral("<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t xml:space=\"preserve\">") +
               QLatin1String(text) + QStringLiteral("</w:t></w:r>");
    };
    // The id ties the hyperlink element to an entry in relationships(); the run inside looks the
    // same as for a link without one.
    const auto linked = [&](int id, const char *text) {
        return QStringLiteral("<w:hyperlink r:id=\"rIdLink%1\">").arg(id) + styled(text) + QStringLiteral("</w:hyperlink>");
    };
    EXPECT_EQ(body.toStdString(),
              (QStringLiteral("<w:p>") + linked(1, "a") + linked(2, "b") + linked(1, "c") + linked(3, "d") + linked(4, "e") +
               styled("f") + styled("g") + styled("h") + styled("i") + styled("j") + QStringLiteral("</w:p>"))
                  .toStdString());
}
