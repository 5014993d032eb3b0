/*
 * Pins the steps from heading elements in rendered HTML to anchored headings and a table of
 * contents: making a slug from a title, keeping ids unique within a document, reading the title
 * out of inner HTML, and finding the elements. The helpers are tested on plain strings before
 * addHeadingAnchors is tested as a whole. The heading scanner is compared with a regular
 * expression that serves as the reference.
 */
#include "HeadingAnchors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct SlugCase {
    QString text;
    QString slug;
};

TEST(Slugify, FoldsAndJoinsWithHyphens) {
    // Accents fold away but other letters stay, so ß does not become ss and 𝒜 does not become a.
    // The typographic apostrophe separates words like any other punctuation. Both 😀 and 𝒜 take two
    // UTF-16 units, yet one is dropped and the other kept, so characters must be judged as whole
    // code points.
    const SlugCase cases[] = {
        {QStringLiteral("Café Ñandú"), QStringLiteral("cafe-nandu")},
        {QStringLiteral("Salt & Pepper"), QStringLiteral("salt-pepper")},
        {QStringLiteral("  --Hello__World--  "), QStringLiteral("hello-world")},
        {QStringLiteral("ÉCOLE"), QStringLiteral("ecole")},
        {QStringLiteral("日本語"), QStringLiteral("日本語")},
        {QStringLiteral("Don’t"), QStringLiteral("don-t")},
        {QStringLiteral("Straße"), QStringLiteral("straße")},
        {QStringLiteral("İstanbul"), QStringLiteral("istanbul")},
        {QStringLiteral("a1 ٣ Ⅻ"), QStringLiteral("a1-٣-ⅻ")},
        {QStringLiteral("😀 x 𝒜"), QStringLiteral("x-𝒜")},
        {QStringLiteral("!!!"), QString()},
        {QString(), QString()},
    };
    for (const SlugCase &c : cases)
        EXPECT_EQ(slugify(c.text).toStdString(), c.slug.toStdString()) << c.text.toStdString();
}

TEST(Slugify, HangulStaysComposedByteForByte) {
    // Precomposed and decomposed input both give the precomposed syllables.
    const QByteArray composed("\xED\x95\x9C\xEA\xB8\x80"); // 한글
    const QString decomposed = QString::fromUtf8(composed).normalized(QString::NormalizationForm_D);
    // Makes sure the two inputs really differ. A slug left decomposed would look the same on
    // screen but would not match a link typed with composed syllables.
    ASSERT_NE(decomposed.toUtf8(), composed);
    EXPECT_EQ(slugify(QString::fromUtf8(composed)).toUtf8(), composed);
    EXPECT_EQ(slugify(decomposed).toUtf8(), composed);
    EXPECT_EQ(slugify(QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80 \xEB\xAC\xB8\xEC\x84\x9C")).toUtf8(),
              QByteArray("\xED\x95\x9C\xEA\xB8\x80-\xEB\xAC\xB8\xEC\x84\x9C"));
}

TEST(HeadingIDs, CountPerBaseAndNeverRepeat) {
    // The counts carry over from one call to the next, and that is what makes ids unique; a new
    // document needs a fresh object.
    HeadingIDCounts counts;
    QStringList ids;
    // Titles without a usable character fall back to "section" and are counted under that base.
    // The last title has the slug "intro-3", which the third "Intro" has just taken, so it becomes
    // "intro-3-2".
    for (const char *title : {"Intro", "Intro", "Intro 2", "!!", "?", "Intro", "intro-3"})
        ids << headingID(QString::fromUtf8(title), counts);
    // "Intro 2" would repeat the second heading's id; it takes the next free one.
    EXPECT_EQ(ids, (QStringList{"intro", "intro-2", "intro-2-2", "section", "section-2", "intro-3", "intro-3-2"}));
}

TEST(HeadingTitles, StripTagsAndDecodeTheFiveEscapesOnce) {
    EXPECT_EQ(headingTitle(QStringLiteral(" <em>Hello</em> world ")), QStringLiteral("Hello world"));
    EXPECT_EQ(headingTitle(QStringLiteral("Salt &amp; Pepper")), QStringLiteral("Salt & Pepper"));
    // "&amp;lt;" yields "&lt;" and is not decoded further. &nbsp; is not one of the five escapes
    // and stays.
    EXPECT_EQ(headingTitle(QStringLiteral("&amp;lt; &lt;&gt;&quot;&#39; &nbsp;")), QStringLiteral("&lt; <>\"' &nbsp;"));
    // Empty brackets are no tag, and neither is a "<" that is never closed.
    EXPECT_EQ(headingTitle(QStringLiteral("a <> b < c")), QStringLiteral("a <> b < c"));
    // A tag runs from the first "<" to the next ">", so "<b <c>" goes as one piece. The blanks on
    // both sides of it remain, which leaves two.
    EXPECT_EQ(headingTitle(QStringLiteral("a <b <c> d")), QStringLiteral("a  d"));
}

TEST(HeadingAnchors, AnchorsEveryHeadingAndListsThemWhenTwoOrMore) {
    // A single heading still gets its id and link, but no table of contents.
    const AnchoredHTML one = addHeadingAnchors(QStringLiteral("<h1>Only</h1>\n<p>x</p>\n"));
    EXPECT_EQ(one.html.toStdString(), "<h1 id=\"only\"><a class=\"corvane-heading-anchor\" href=\"#only\" aria-label=\"Link to this "
                                      "heading\">#</a>Only</h1>\n<p>x</p>\n");
    EXPECT_EQ(one.tableOfContents, QString());

    // The slug comes from the decoded title, so it is salt-pepper and not salt-amp-pepper, while
    // the list escapes the title again. The <em> stays in the heading but is stripped from its
    // entry in the list.
    const AnchoredHTML two = addHeadingAnchors(QStringLiteral("<h2>Salt &amp; Pepper</h2>\n<h6><em>x</em></h6>\n"));
    EXPECT_EQ(two.html.toStdString(),
              "<h2 id=\"salt-pepper\"><a class=\"corvane-heading-anchor\" href=\"#salt-pepper\" aria-label=\"Link to this "
              "heading\">#</a>Salt &amp; Pepper</h2>\n<h6 id=\"x\"><a class=\"corvane-heading-anchor\" href=\"#x\" "
              "aria-label=\"Link to this heading\">#</a><em>x</em></h6>\n");
    EXPECT_EQ(two.tableOfContents.toStdString(),
              "<nav class=\"corvane-intelligence corvane-toc\" aria-label=\"Table of contents\">\n<div class=\"corvane-eyebrow\">On "
              "this page</div>\n<div class=\"corvane-toc-list\">\n<a class=\"corvane-toc-link corvane-toc-level-2\" "
              "href=\"#salt-pepper\">Salt &amp; Pepper</a>\n<a class=\"corvane-toc-link corvane-toc-level-6\" "
              "href=\"#x\">x</a>\n</div>\n</nav>\n");
}

TEST(HeadingAnchors, NoHeadingLeavesTheTextAlone) {
    // Each piece misses the exact form in one way: an attribute, an upper-case tag, a level above
    // six, and a missing end tag.
    const QString html = QStringLiteral("<h2 class=\"x\">a</h2><H2>b</H2><h7>c</h7><h2>open");
    const AnchoredHTML result = addHeadingAnchors(html);
    EXPECT_EQ(result.html, html);
    EXPECT_EQ(result.tableOfContents, QString());
}

// The scanner must find exactly what the pattern "<h([1-6])>(.*?)</h\1>" finds.
TEST(HeadingAnchors, FindsTheSameElementsAsThePattern) {
    // The samples cover nesting, crossing and unclosed tags. In "<h2><h2>x</h2></h2>" the outer
    // start pairs with the first end, so the inner HTML is "<h2>x". In the last sample the first
    // heading starts at position 2, because positions count UTF-16 units and the emoji takes two.
    const QString samples[] = {
        QStringLiteral("<h3>a\nb</h3>"),
        QStringLiteral("<h2>a<h3>b</h3>c</h2>"),
        QStringLiteral("<h2>x</h3></h2><h3>y</h3>"),
        QStringLiteral("<h2><h2>x</h2></h2>"),
        QStringLiteral("<h1>unclosed <h1>a</h1> <h4>b</h4><h4>"),
        QStringLiteral("<h2>a</h2><h2>b</h2><h2></h2><h<h5>c</h5>"),
        QStringLiteral("<h1><h2>a</h1>b</h2>"),
        QStringLiteral("😀<h2>é</h2>😀<h2>😀</h2>"),
    };
    const QRegularExpression pattern(QStringLiteral("<h([1-6])>(.*?)</h\\1>"), QRegularExpression::DotMatchesEverythingOption);
    for (const QString &sample : samples) {
        QList<std::tuple<int, qsizetype, qsizetype, QString>> expected, found;
        // The search resumes after the end of each match, so a heading nested in another is not
        // reported by itself.
        for (auto it = pattern.globalMatch(sample); it.hasNext();) {
            const auto m = it.next();
            // Position and length span the whole element including both tags, while the last value
            // is just what lies between them.
            expected.append({m.captured(1).toInt(), m.capturedStart(), m.capturedLength(), m.captured(2)});
        }
        for (const HeadingEntry &e : findHeadings(sample))
            found.append({e.level, e.position, e.length, e.innerHTML});
        EXPECT_EQ(found, expected) << sample.toStdString();
    }
}

} // namespace
