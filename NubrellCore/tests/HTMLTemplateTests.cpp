/*
 * Pins how a page is assembled from a template, a title, an article, custom styles and bundled
 * libraries, along with the escaping and class name helpers. The bundle in use is state shared by
 * the whole process, so the first fixture points it at a scratch folder and resets it afterwards.
 * The last fixture returns to the bundle the process locates, checks its real files, and runs a
 * copied executable to see what happens when no bundle is found.
 */
#include "CoreResourceBundle.h"
#include "HTMLTemplate.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A core bundle in a scratch folder, holding only the resources a test writes.
class FixtureBundleTest : public ::testing::Test {
protected:
    void SetUp() override { setCoreResourceBundleForTesting(dir.path()); }
    // Without the reset, later tests in the same process would go on looking for resources in this
    // test's folder.
    void TearDown() override { resetCoreResourceBundleForTesting(); }
    // Takes raw bytes, not a QString, so that a test can write content that is not valid UTF-8.
    void put(const QString &file, const QByteArray &bytes) { dir.write(file, bytes); }
    QString build(const QString &body = QStringLiteral("<p>body</p>"), const QString &title = QStringLiteral("T"),
                  const RenderCustomization &c = RenderCustomization::none()) {
        return HTMLTemplate::build(body, title, c);
    }
    TestSupport::ScratchDir dir;
    QString m_previous;
};

// Nothing is written to the folder here, so loading has to fall back to the built-in template.
TEST_F(FixtureBundleTest, BuiltInPageIsTheExactTwentyOneLines) {
    const QString page = HTMLTemplate::loadPageTemplate();
    EXPECT_EQ(page, HTMLTemplate::builtInPageTemplate());
    const QStringList lines = page.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 21);
    EXPECT_FALSE(page.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(lines[0], QStringLiteral("<!DOCTYPE html>"));
    // Of the three braces on each side, the outer one belongs to the CSS media block and the inner
    // two mark the placeholder. Filling it must leave the outer brace in place.
    EXPECT_EQ(lines[9], QStringLiteral("@media (prefers-color-scheme: dark){{{HIGHLIGHT_DARK_CSS}}}"));
    EXPECT_EQ(lines[12], QStringLiteral("<body><article class=\"markdown-body {{ARTICLE_CLASSES}}\">{{CONTENT}}</article>"));
    // One backslash pair before each parenthesis and bracket of the TeX delimiters.
    EXPECT_TRUE(lines[17].contains(QStringLiteral("inlineMath:[['$','$'],['\\\\(','\\\\)']]")));
    EXPECT_TRUE(lines[17].contains(QStringLiteral("displayMath:[['$$','$$'],['\\\\[','\\\\]']]")));
    EXPECT_EQ(lines[20], QStringLiteral("</body></html>"));
    EXPECT_EQ(page.count(QStringLiteral("<script nonce=\"{{SCRIPT_NONCE}}\">")), 7);
}

TEST_F(FixtureBundleTest, FillsPlaceholdersWithEscapesAndAFreshNonce) {
    // Of the six class names three survive: "wide" after trimming, "x_y-1" and "émigré". The empty
    // one, the one with a blank inside and the one with a dot are dropped.
    const RenderCustomization custom(QStringLiteral("id"), QStringLiteral("p{color:red}</STYLE><script>"),
                                     {QStringLiteral("  wide "), QString(), QStringLiteral("two words"),
                                      QStringLiteral("x_y-1"), QStringLiteral("émigré"), QStringLiteral("a.b")});
    const QString page = build(QStringLiteral("<p>body</p>"), QStringLiteral("A & B <x>"), custom);
    EXPECT_TRUE(page.contains(QStringLiteral("<title>A &amp; B &lt;x&gt;</title>")));
    // The closing style tag is broken with a backslash, in lower case whatever the input had,
    // because it would otherwise end the style element early. The <script> after it may stay,
    // since inside a style element it is plain text.
    EXPECT_TRUE(page.contains(QStringLiteral("p{color:red}<\\/style><script></style>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<article class=\"markdown-body wide x_y-1 émigré\"><p>body</p></article>")));

    const QRegularExpression policy(QStringLiteral("script-src 'nonce-([0-9A-F]{32})'"));
    const auto match = policy.match(page);
    ASSERT_TRUE(match.hasMatch());
    const QString nonce = match.captured(1);
    // Each of the seven script tags must carry the nonce announced in the policy, or the browser
    // would refuse to run that script.
    EXPECT_EQ(page.count(QStringLiteral("<script nonce=\"%1\">").arg(nonce)), 7);
    EXPECT_FALSE(page.contains(QStringLiteral("{{")));
    // A second build must draw a new nonce; a fixed one could be predicted and written into a
    // document.
    EXPECT_NE(policy.match(build()).captured(1), nonce);
    // Without class names the attribute keeps the blank that precedes the empty placeholder.
    EXPECT_TRUE(build().contains(QStringLiteral("class=\"markdown-body \"")));
}

TEST_F(FixtureBundleTest, FillsEveryPlaceholderOnceInOnePass) {
    // Placeholder text that a value brings in stays as written, wherever it arrives.
    put(QStringLiteral("template.html"),
        "<t>{{TITLE}}</t><n>{{SCRIPT_NONCE}}</n><s>{{CUSTOM_CSS}}|{{{HIGHLIGHT_DARK_CSS}}}|{{HIGHLIGHT_JS}}|"
        "{{MERMAID_JS}}</s><a class=\"{{ARTICLE_CLASSES}}\">{{CONTENT}}</a>{{UNKNOWN}}{{");
    // Traced through the template, {{{HIGHLIGHT_DARK_CSS}}} becomes {dark{{CONTENT}}}: the outer
    // braces stay, and the placeholder text that came with the value is not filled.
    put(QStringLiteral("highlight-dark.min.css"), "dark{{CONTENT}}");
    // mermaid.min.js exists too, so replacing placeholders one after another would write MERMAID
    // into this string and fail the comparison.
    put(QStringLiteral("highlight.min.js"), "var h='{{MERMAID_JS}}';");
    put(QStringLiteral("mermaid.min.js"), "MERMAID");
    struct Case {
        QString title, css, body, expected;
    };
    // The cases carry placeholder text in the title, the styles and the body in turn. A body that
    // spells {{SCRIPT_NONCE}} must not receive the nonce, since its script would then pass the
    // page policy. An unknown placeholder and the unclosed braces at the end of the template stay
    // as written.
    const std::vector<Case> cases = {
        {"Plain", "p{}", "<p>b</p>",
         "<t>Plain</t><n>N</n><s>p{}|{dark{{CONTENT}}}|var h='{{MERMAID_JS}}';|MERMAID</s>"
         "<a class=\"\"><p>b</p></a>{{UNKNOWN}}{{"},
        {"{{CONTENT}}{{SCRIPT_NONCE}} x", "{{TITLE}}", "</title><script nonce=",
         "<t>{{CONTENT}}{{SCRIPT_NONCE}} x</t><n>N</n><s>{{TITLE}}|{dark{{CONTENT}}}|var h='{{MERMAID_JS}}';|MERMAID</s>"
         "<a class=\"\"></title><script nonce=</a>{{UNKNOWN}}{{"},
        {"T", "", "{{TITLE}}<script nonce=\"{{SCRIPT_NONCE}}\">x()</script>",
         "<t>T</t><n>N</n><s>|{dark{{CONTENT}}}|var h='{{MERMAID_JS}}';|MERMAID</s>"
         "<a class=\"\">{{TITLE}}<script nonce=\"{{SCRIPT_NONCE}}\">x()</script></a>{{UNKNOWN}}{{"},
    };
    for (const Case &c : cases) {
        QString page = build(c.body, c.title, RenderCustomization(QStringLiteral("id"), c.css, {}));
        const QRegularExpression nonce(QStringLiteral("<n>([0-9A-F]{32})</n>"));
        ASSERT_TRUE(nonce.match(page).hasMatch()) << page.toStdString();
        // The nonce differs on each build, so it is swapped for N to allow comparing the whole
        // page. The swap covers every occurrence, so a nonce that slipped into the body would show
        // up as N there.
        page.replace(nonce.match(page).captured(1), QStringLiteral("N"));
        EXPECT_EQ(page, c.expected) << c.title.toStdString();
    }
}

TEST_F(FixtureBundleTest, ResourcesMissingOrNotUtf8BecomeEmpty) {
    put(QStringLiteral("highlight-light.min.css"), ".hljs{color:#111}");
    // These bytes cannot occur in UTF-8. The whole resource must then count as empty, which leaves
    // {} in the media block rather than replacement characters.
    put(QStringLiteral("highlight-dark.min.css"), "\xFF\xFE bad");
    put(QStringLiteral("mathjax-tex-svg.js"), "MATHJAX();");
    const QString page = build();
    EXPECT_TRUE(page.contains(QStringLiteral("<style>.hljs{color:#111}\n@media (prefers-color-scheme: dark){}\n</style>")));
    EXPECT_TRUE(page.contains(QStringLiteral("\">MATHJAX();</script>")));
    // The two empty scripts belong to highlight.min.js and mermaid.min.js, which this test does
    // not write.
    EXPECT_EQ(page.count(QRegularExpression(QStringLiteral("<script nonce=\"[0-9A-F]{32}\"></script>"))), 2);
}

// The template file is rewritten between builds and each build must see the new content, so the
// template cannot be cached across calls.
TEST_F(FixtureBundleTest, ResourceTemplateIsUsedUnlessUndecodable) {
    put(QStringLiteral("template.html"), "<t>{{TITLE}}|{{CONTENT}}</t>");
    EXPECT_EQ(build(QStringLiteral("B"), QStringLiteral("x<y")), QStringLiteral("<t>x&lt;y|B</t>"));
    // An empty file is still a valid template and gives an empty page; it does not bring back the
    // built-in one.
    put(QStringLiteral("template.html"), "");
    EXPECT_EQ(build(), QString());
    // A UTF-8 lead byte without its continuation byte makes the file undecodable, and that does
    // select the built-in page.
    put(QStringLiteral("template.html"), "<t>\xC3</t>");
    EXPECT_TRUE(build().startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">")));
}

TEST(EscapeHTMLTest, EscapesFiveCharactersAmpersandFirst) {
    EXPECT_EQ(escapeHTML(QStringLiteral("a&b<c>d\"e'f")), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&#39;f"));
    // Text that already looks escaped is escaped again. Were the ampersand replaced after the
    // others, "<" would turn into "&lt;" and then into "&amp;lt;".
    EXPECT_EQ(escapeHTML(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
    EXPECT_EQ(escapeHTML(QString()), QString());
}

TEST(SanitizedArticleClassesTest, KeepsValidTrimmedNamesInOrder) {
    EXPECT_EQ(sanitizedArticleClasses({}), QString());
    // Duplicates are kept and the order is not sorted.
    EXPECT_EQ(sanitizedArticleClasses({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("b a b"));
    // Marks count as alphanumerics: e + combining acute.
    EXPECT_EQ(sanitizedArticleClasses({QStringLiteral("e\u0301"), QStringLiteral("x\ty"), QStringLiteral("\n z \n")}),
              QStringLiteral("e\u0301 z"));
}

// The bundle the process locates, whatever an earlier case pointed the core at.
class CoreResourceBundleTest : public ::testing::Test {
protected:
    void SetUp() override { resetCoreResourceBundleForTesting(); }
};

TEST_F(CoreResourceBundleTest, BuildTreeBundleIsFoundWithThePageLibraries) {
    const Platform::Bundle &bundle = coreResourceBundle();
    EXPECT_TRUE(bundle.resourcePath().endsWith(QStringLiteral("NubrellCore_NubrellCore.bundle")));
    // The extension is passed apart from the name, and a name may hold a dot of its own, as in
    // highlight.min plus js.
    for (const auto &[name, ext] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("highlight.min"), QStringLiteral("js")},
             {QStringLiteral("highlight-light.min"), QStringLiteral("css")},
             {QStringLiteral("highlight-dark.min"), QStringLiteral("css")},
             {QStringLiteral("mermaid.min"), QStringLiteral("js")},
             {QStringLiteral("mathjax-tex-svg"), QStringLiteral("js")},
             {QStringLiteral("InstrumentSerif"), QStringLiteral("ttf")},
             {QStringLiteral("IBMPlexMono"), QStringLiteral("ttf")}}) {
        const auto path = bundle.pathForResource(name, ext);
        ASSERT_TRUE(path) << name.toStdString();
        // The size bound tells a real library or font from an empty or stub file.
        EXPECT_GT(QFileInfo(*path).size(), 1000) << name.toStdString();
    }
    const QString page = HTMLTemplate::build(QStringLiteral("<p>x</p>"), QStringLiteral("T"), RenderCustomization::none());
    // The libraries are written into the page itself rather than linked, so a page with a tiny
    // body still exceeds a million characters.
    EXPECT_GT(page.size(), 1000000);
    EXPECT_TRUE(page.contains(QStringLiteral("hljs")));
}

TEST_F(CoreResourceBundleTest, MissingBundleStopsWithTheFatalMessage) {
    // A copy of the test executable and of the core library elsewhere finds no bundle beside
    // either. The library copy is loaded first through LD_LIBRARY_PATH (the build's run path is a
    // RUNPATH, which the variable overrides).
    TestSupport::ScratchDir dir;
    const QString copy = dir.filePath(QStringLiteral("lonely"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_BIN_DIR "/NubrellCoreTests"), copy));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_BIN_DIR "/libNubrellCore.so"),
                            dir.filePath(QStringLiteral("libNubrellCore.so"))));
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
    // The filter limits the child to one test that needs the bundle. Without it the child would
    // also run this test, copy itself and start another child, without end.
    const auto result = TestSupport::runTool(
        QStringLiteral("/usr/bin/env"),
        {QStringLiteral("LD_LIBRARY_PATH=") + dir.path(), copy,
         QStringLiteral("--gtest_filter=CoreResourceBundleTest.BuildTreeBundleIsFoundWithThePageLibraries")});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains("unable to find bundle named NubrellCore_NubrellCore")) << result.err.toStdString();
}

} // namespace
