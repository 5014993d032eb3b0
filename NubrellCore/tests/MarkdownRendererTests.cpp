/*
 * Checks the pages and article bodies MarkdownRenderer builds from Markdown text. Most tests get a
 * body through body() and compare it whole or by the position of its pieces; those about the
 * surrounding page call render, on an instance or with four arguments as a static. Later tests
 * render from several threads at once and from random text.
 */
#include "MarkdownRenderer.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QString body(const QString &markdown) { return MarkdownRenderer::renderBody(markdown, std::nullopt); }

// The link expected between a heading's opening tag and its text; `id` must equal the heading's
// own id.
QString anchor(const char *id) {
    return QStringLiteral("<a class=\"corvane-heading-anchor\" href=\"#%1\" aria-label=\"Link to this heading\">#</a>").arg(QLatin1String(id));
}

TEST(MarkdownRenderer, EmptyTextGivesACompletePageWithAnEmptyArticle) {
    const QString page = MarkdownRenderer().render(QString(), QStringLiteral("T"), RenderCustomization::none());
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    // With no class names the space after `markdown-body` remains.
    EXPECT_TRUE(page.contains(QStringLiteral("<article class=\"markdown-body \"></article>")));
    EXPECT_TRUE(page.contains(QStringLiteral("window.__nubrellRenderState")));
    EXPECT_TRUE(page.contains(QStringLiteral("nubrell-render-ready")));
    // Template markers must all be replaced, even when the content put in is empty.
    EXPECT_FALSE(page.contains(QStringLiteral("{{CONTENT}}")));
    EXPECT_FALSE(page.contains(QStringLiteral("{{SCRIPT_NONCE}}")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>T</title>")));
}

TEST(MarkdownRenderer, PageCarriesBodyTitleAndCustomization) {
    const RenderCustomization custom(QStringLiteral("ignored"), QStringLiteral(".x{color:red}"), {QStringLiteral("corvane-reader")});
    const QString page = MarkdownRenderer::render(QStringLiteral("# A & B"), QStringLiteral("<T>"), custom, std::nullopt);
    EXPECT_TRUE(page.contains(QStringLiteral("<title>&lt;T&gt;</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral(".x{color:red}</style>")));
    // The id is lower case, and the run ` & ` becomes a single hyphen: `A & B` gives `a-b`.
    EXPECT_TRUE(page.contains(QStringLiteral("<article class=\"markdown-body corvane-reader\"><h1 id=\"a-b\">") + anchor("a-b") +
                              QStringLiteral("A &amp; B</h1>\n</article>")));
}

TEST(MarkdownRenderer, BodyIsChipsThenContentsThenAnchoredHTML) {
    const QString out = body(QStringLiteral("---\r\ntags: a\r\n---\r\n# One\r\n\r\n## Two\r\n"));
    const qsizetype chips = out.indexOf(QStringLiteral("<section class=\"corvane-intelligence corvane-frontmatter\""));
    const qsizetype toc = out.indexOf(QStringLiteral("<nav class=\"corvane-intelligence corvane-toc\""));
    const qsizetype first = out.indexOf(QStringLiteral("<h1 id=\"one\">"));
    // indexOf gives -1 for a missing piece, so starting from exactly 0 makes the chain below fail
    // on absence as well as on wrong order.
    EXPECT_EQ(chips, 0);
    EXPECT_GT(toc, chips);
    EXPECT_GT(first, toc);
    EXPECT_TRUE(out.endsWith(QStringLiteral("Two</h2>\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("</nav>\n<h1 id=\"one\">")));
}

TEST(MarkdownRenderer, OnlyFrontMatterGivesOnlyTheChipSection) {
    const QString out = body(QStringLiteral("---\ntags: a\n---"));
    EXPECT_TRUE(out.startsWith(QStringLiteral("<section")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("</section>\n")));
    // Front matter with only a title shows nothing; QString() equals any empty string, null or
    // not.
    EXPECT_EQ(body(QStringLiteral("---\ntitle: x\n---\n")), QString());
}

TEST(MarkdownRenderer, WikilinksInCodeAndTables) {
    // Wikilinks in a fence stay as written, but in a code span they are rewritten to a Markdown
    // link, which the span then shows as text.
    EXPECT_EQ(body(QStringLiteral("```\n[[Note]]\n```")), QStringLiteral("<pre><code>[[Note]]\n</code></pre>\n"));
    EXPECT_EQ(body(QStringLiteral("`[[Note]]`")), QStringLiteral("<p><code>[Note](corvane-wikilink://Note)</code></p>\n"));
    EXPECT_EQ(body(QStringLiteral("[[My Note|the *note*]]")),
              QStringLiteral("<p><a href=\"corvane-wikilink://My%20Note\">the <em>note</em></a></p>\n"));
    // The bar inside the wikilink separates target from label and must not split the table cell.
    const QString table = body(QStringLiteral("| a | b |\n|---|---|\n| [[Plans|next steps]] | x |"));
    EXPECT_TRUE(table.contains(QStringLiteral("<td><a href=\"corvane-wikilink://Plans\">next steps</a></td>\n<td>x</td>")));
    // Parentheses are percent-encoded in the address, since they also delimit a Markdown link's
    // destination, but stay plain in the label.
    EXPECT_EQ(body(QStringLiteral("[[a(b)]]")), QStringLiteral("<p><a href=\"corvane-wikilink://a%28b%29\">a(b)</a></p>\n"));
}

TEST(MarkdownRenderer, RawHeadingsAreAnchoredOnlyInTheExactForm) {
    const QString out = body(QStringLiteral("<h2>Intro</h2>\n\n<h2 class=\"x\">A</h2>\n\n<H2>B</H2>\n\n# Next\n"));
    EXPECT_TRUE(out.contains(QStringLiteral("<h2 id=\"intro\">") + anchor("intro") + QStringLiteral("Intro</h2>")));
    EXPECT_TRUE(out.contains(QStringLiteral("<h2 class=\"x\">A</h2>")));
    EXPECT_TRUE(out.contains(QStringLiteral("<H2>B</H2>")));
    // Two contents entries, for `Intro` and `Next`: a heading with an attribute or an upper-case
    // tag is passed through without an id or entry.
    EXPECT_EQ(out.count(QStringLiteral("corvane-toc-link")), 2);
}

TEST(MarkdownRenderer, MarkupInCodeIsEscapedAndNotAnchored) {
    const QString out = body(QStringLiteral("`<h2>x</h2>`\n\n    <h2>y</h2>\n"));
    EXPECT_EQ(out, QStringLiteral("<p><code>&lt;h2&gt;x&lt;/h2&gt;</code></p>\n<pre><code>&lt;h2&gt;y&lt;/h2&gt;\n</code></pre>\n"));
}

TEST(MarkdownRenderer, SmartApostropheInHeadingAndItsId) {
    // The apostrophe becomes a hyphen in the id. The whole body is compared, so this also pins
    // that a single heading brings no contents list.
    EXPECT_EQ(body(QStringLiteral("## Don't")), QStringLiteral("<h2 id=\"don-t\">") + anchor("don-t") + QStringLiteral("Don\u2019t</h2>\n"));
}

TEST(MarkdownRenderer, DuplicateHeadingsGetDistinctIds) {
    const QString out = body(QStringLiteral("# Intro\n# Intro\n# Intro 2\n"));
    // The second `Intro` becomes `intro-2`, so the heading `Intro 2` finds its id taken and
    // becomes `intro-2-2`. Each address occurs twice, in the contents list and in the heading's
    // anchor.
    for (const char *id : {"intro", "intro-2", "intro-2-2"})
        EXPECT_EQ(out.count(QStringLiteral("href=\"#%1\"").arg(QLatin1String(id))), 2) << id;
}

TEST(MarkdownRenderer, ImagesKeepTheirSourcesWithoutASourceURL) {
    const QString page = MarkdownRenderer().render(QStringLiteral("![x](img/p.png)"), QStringLiteral("T"), RenderCustomization::none());
    EXPECT_TRUE(page.contains(QStringLiteral("<p><img src=\"img/p.png\" alt=\"x\" /></p>")));
}

TEST(MarkdownRenderer, ConcurrentRendersGiveTheSameBody) {
    const QString text = QStringLiteral("---\ntags: t\n---\n# H\n\n| a |\n|:-:|\n| ~b~ |\n\n- [x] [[Note]]\n");
    // The threads are the first to render in this process (each test runs in its own).
    std::vector<QString> results(6);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector that is never resized, so no lock is
    // needed.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round)
                results[i] = body(text);
        });
    // Joining comes before the results are read; destroying a thread that is still joinable would
    // end the process.
    for (std::thread &thread : threads)
        thread.join();
    // Rendered only after the threads finish; done earlier, it would take the first render away
    // from them.
    const QString expected = body(text);
    EXPECT_TRUE(expected.contains(QStringLiteral("<td align=\"center\"><del>b</del></td>")));
    for (const QString &result : results)
        EXPECT_EQ(result, expected);
}

TEST(MarkdownRenderer, AnyTextRendersWithoutACrash) {
    // Random texts over an alphabet of Markdown punctuation, raw HTML pieces and odd characters.
    const QStringList pieces{"[", "]", "[[", "]]", "(", ")", "*", "_", "~", "`", "```", "#", "> ", "- ", "1. ", "|", "-|",
                             "\n", "\r\n", "\r", " ", "\t", "<h2>", "</h2>", "<!--", "-->", "<img src='a'>", "&amp;",
                             "---", "\\", "!", "é", "😀", "\u0301", "\u2028", "x"};
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        QString text;
        // From 0 to 199 pieces, so an empty text is possible.
        const int length = random.bounded(200);
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(pieces.size())];
        // Every third text opens like front matter, which may or may not be closed further on.
        if (round % 3 == 0)
            text.prepend(QStringLiteral("---\n"));
        const QString out = body(text);
        EXPECT_FALSE(out.contains(QChar(0)));
    }
    QString odd;
    // The two surrogates are adjacent and in order, so they form one valid pair, U+103FF.
    for (char16_t c : {u'\0', u'\xD800', u'\xDFFF', u'\xFFFE', u'\x7F'})
        odd += QChar(c);
    EXPECT_FALSE(body(odd).isNull());
}

} // namespace
