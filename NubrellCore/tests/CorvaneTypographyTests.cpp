/*
 * Checks the style text that CorvaneTypography puts together from three pieces: the embedded serif
 * font rule, a reader or PDF theme, and the CSS of a provider. The cases compare whole strings and
 * class lists, so the order of the pieces and the line feed between them are part of what is
 * checked. The font rule is cached across calls, while the font list follows the bundle's current
 * content, so a case that swaps the bundle must do so before it first asks for the rule.
 */
#include "CoreResourceBundle.h"
#include "CorvaneTypography.h"
#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Collects, in text order, what stands before each opening brace. For "@media(x){h1{a:b}}" it
// returns "@media(x)" and "h1"; the declaration "a:b" ends in a closing brace and is skipped.
QStringList ruleSelectors(const QString &css) {
    QStringList selectors;
    // Leaving line feeds out of the class keeps a selector to its own line, without the break that
    // precedes it.
    static const QRegularExpression rule(QStringLiteral("([^{}\\n]+)\\{"));
    for (auto it = rule.globalMatch(css); it.hasNext();)
        selectors.append(it.next().captured(1));
    return selectors;
}

// The font-face rule is kept once computed, and some cases point the core at a bundle of their
// own: every case starts and ends with the located bundle and no rule computed.
class CorvaneTypographyTest : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }
    static void forget() {
        // The bundle and the cached rule are reset together, since a rule computed from one bundle
        // would otherwise outlive the switch to another.
        resetCoreResourceBundleForTesting();
        CorvaneTypography::resetFontFaceRuleForTesting();
    }
};

TEST_F(CorvaneTypographyTest, FontFaceRuleEmbedsInstrumentSerifFromTheBundle) {
    const auto path = coreResourceBundle().pathForResource(QStringLiteral("InstrumentSerif"), QStringLiteral("ttf"));
    ASSERT_TRUE(path);
    QFile font(*path);
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QString expected = QStringLiteral("@font-face {font-family: 'Instrument Serif';src:url(data:font/ttf;base64,") +
                             QString::fromLatin1(font.readAll().toBase64()) +
                             QStringLiteral(") format('truetype');font-display:swap;}");
    EXPECT_EQ(CorvaneTypography::fontFaceRule(), expected);

    const QList<QUrl> urls = CorvaneTypography::appFontURLs();
    // The order counts: the serif font comes first and the mono font second.
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile(), *path);
    EXPECT_TRUE(urls[1].toLocalFile().endsWith(QStringLiteral("/IBMPlexMono.ttf")));
    EXPECT_TRUE(QFile::exists(urls[1].toLocalFile()));
}

TEST_F(CorvaneTypographyTest, CombiningPutsTheThemeBeforeTheProvider) {
    const QString &face = CorvaneTypography::fontFaceRule();
    // An empty rule here would let the comparisons below pass without showing where the font face
    // goes.
    ASSERT_FALSE(face.isEmpty());

    const RenderCustomization reader = CorvaneTypography::readerCustomization(RenderCustomization::none());
    EXPECT_FALSE(reader.identifier());
    EXPECT_EQ(reader.articleClassNames(), QStringList{QStringLiteral("corvane-reader")});
    // The line feed between theme and provider CSS is written even when the provider adds nothing,
    // so the text ends with it.
    EXPECT_EQ(reader.additionalCSS(), face + CorvaneTypography::readerThemeCSS() + QLatin1Char('\n'));

    const RenderCustomization provider(QStringLiteral("kesto.theme.paper"), QStringLiteral("h1{color:red}"),
                                       {QStringLiteral("paper")});
    const RenderCustomization themed = CorvaneTypography::readerCustomization(provider);
    // The theme adds no identifier of its own: the result carries the provider's, or none as
    // above.
    EXPECT_EQ(themed.identifier(), std::optional<QString>(QStringLiteral("kesto.theme.paper")));
    EXPECT_EQ(themed.articleClassNames(), (QStringList{QStringLiteral("corvane-reader"), QStringLiteral("paper")}));
    EXPECT_EQ(themed.additionalCSS(), face + CorvaneTypography::readerThemeCSS() + QStringLiteral("\nh1{color:red}"));

    const RenderCustomization twice = CorvaneTypography::pdfCustomization(
        RenderCustomization(std::nullopt, QString(), {QStringLiteral("corvane-pdf")}));
    // Class names are joined without removing duplicates: the theme's own name plus the provider's
    // identical one gives two.
    EXPECT_EQ(twice.articleClassNames(), (QStringList{QStringLiteral("corvane-pdf"), QStringLiteral("corvane-pdf")}));
    EXPECT_EQ(twice.additionalCSS(), face + CorvaneTypography::pdfThemeCSS() + QLatin1Char('\n'));
    EXPECT_EQ(CorvaneTypography::pdfCustomization(provider), CorvaneTypography::pdfCustomization(provider));
}

TEST_F(CorvaneTypographyTest, ThemeTextsHoldTheirRulesInOrder) {
    struct Case {
        QString css;
        QStringList selectors;
        QString firstRule;
    };
    // At-rules count as selectors here, so a selector repeated inside a media block appears again
    // at its place in the list.
    const std::vector<Case> cases{
        {CorvaneTypography::pdfThemeCSS(),
         {":root, .markdown-body.corvane-pdf", "html,body,.markdown-body.corvane-pdf", ".markdown-body.corvane-pdf",
          ".corvane-pdf .corvane-toc,.corvane-pdf .corvane-heading-anchor", ".corvane-pdf h1,.corvane-pdf h2,.corvane-pdf h3",
          ".corvane-pdf h1", ".corvane-pdf h2", ".corvane-pdf h3", ".corvane-pdf table", ".corvane-pdf th,.corvane-pdf td",
          ".corvane-pdf th", ".corvane-pdf tr:nth-child(2n)"},
         "\n:root, .markdown-body.corvane-pdf{--fgColor-default:#20283D;--fgColor-muted:#525D70;--fgColor-accent:#354BD1;"
         "--bgColor-default:#FFFEFB;--bgColor-muted:#F4F5FC;--borderColor-default:#DDD8CE;color-scheme:light}\n"},
        {CorvaneTypography::readerThemeCSS(),
         {":root,.markdown-body.corvane-reader", "html,body,.markdown-body.corvane-reader",
          "@media(prefers-color-scheme:dark)", ":root,.markdown-body.corvane-reader", ".markdown-body.corvane-reader",
          ".corvane-reader .corvane-toc", ".corvane-reader .corvane-frontmatter",
          ".corvane-reader h1,.corvane-reader h2,.corvane-reader h3", ".corvane-reader h1", ".corvane-reader h1 + p",
          ".corvane-reader h2", ".corvane-reader h3", ".corvane-reader table", ".corvane-reader th,.corvane-reader td",
          ".corvane-reader th", ".corvane-reader tr:nth-child(2n)", ".corvane-reader .mermaid",
          ".corvane-reader .mermaid svg", ".corvane-reader .corvane-heading-anchor", "@media(max-width:690px)",
          ".markdown-body.corvane-reader", ".corvane-reader h1", ".corvane-reader h2"},
         "\n:root,.markdown-body.corvane-reader{--fgColor-default:#20283D;--fgColor-muted:#525D70;--fgColor-accent:#354BD1;"
         "--bgColor-default:#FCFAF5;--bgColor-muted:#EBEDFB;--borderColor-default:#D5CFBF}\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ruleSelectors(c.css), c.selectors);
        EXPECT_TRUE(c.css.startsWith(c.firstRule)) << c.css.left(300).toStdString();
        EXPECT_TRUE(c.css.endsWith(QLatin1Char('}')));
        EXPECT_EQ(c.css.count(QLatin1Char('{')), c.css.count(QLatin1Char('}')));
        // Colours in upper-case hexadecimal; no placeholder may reach the page's style element.
        EXPECT_FALSE(c.css.contains(QRegularExpression(QStringLiteral("#[0-9A-Fa-f]*[a-f][0-9A-Fa-f]*\\b"))));
        EXPECT_FALSE(c.css.contains(QStringLiteral("{{")));
    }
    EXPECT_TRUE(CorvaneTypography::readerThemeCSS().contains(
        QStringLiteral("\n@media(prefers-color-scheme:dark){:root,.markdown-body.corvane-reader{--fgColor-default:#F3EFE7;"
                       "--fgColor-muted:#B9C1D3;--fgColor-accent:#AFBAFF;--bgColor-default:#272E42;--bgColor-muted:#293767;"
                       "--borderColor-default:#455067}}\n")));
    // The narrow-width block must come last: its rules have the same specificity as the earlier
    // ones, so they win only by order.
    EXPECT_TRUE(CorvaneTypography::readerThemeCSS().endsWith(
        QStringLiteral("\n@media(max-width:690px){.markdown-body.corvane-reader{padding:32px 32px 50px}\n"
                       ".corvane-reader h1{font-size:52px}\n.corvane-reader h2{font-size:30px}}")));
}

TEST_F(CorvaneTypographyTest, WithoutTheSerifFontThemesStartWithALineFeed) {
    TestSupport::ScratchDir bundle;
    bundle.write(QStringLiteral("IBMPlexMono.ttf"), "mono");
    setCoreResourceBundleForTesting(bundle.path());
    const QList<QUrl> urls = CorvaneTypography::appFontURLs();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0], QUrl::fromLocalFile(bundle.filePath(QStringLiteral("IBMPlexMono.ttf"))));
    // A missing font gives an empty text, which is then cached like a full one.
    EXPECT_EQ(CorvaneTypography::fontFaceRule(), QString());
    EXPECT_EQ(CorvaneTypography::readerCustomization(RenderCustomization::none()).additionalCSS(),
              CorvaneTypography::readerThemeCSS() + QLatin1Char('\n'));
    EXPECT_TRUE(CorvaneTypography::pdfCustomization(RenderCustomization::none()).additionalCSS().startsWith(
        QStringLiteral("\n:root, .markdown-body.corvane-pdf{")));
    // Not retried once the font appears.
    bundle.write(QStringLiteral("InstrumentSerif.ttf"), "serif");
    EXPECT_EQ(CorvaneTypography::fontFaceRule(), QString());
    // The list is looked up afresh, so it grows from 1 to 2 while the rule stays empty.
    EXPECT_EQ(CorvaneTypography::appFontURLs().size(), 2);
}

TEST_F(CorvaneTypographyTest, AnUnreadableSerifFontGivesAnEmptyRule) {
    TestSupport::ScratchDir bundle;
    // A FIFO exists by name but has no regular content, and a plain blocking open for reading
    // would wait for a writer.
    bundle.makeFifo(QStringLiteral("InstrumentSerif.ttf"));
    setCoreResourceBundleForTesting(bundle.path());
    EXPECT_EQ(CorvaneTypography::fontFaceRule(), QString());
    // The FIFO is the bundle's only entry, so the one URL is the font that could not be read:
    // listing does not depend on reading.
    EXPECT_EQ(CorvaneTypography::appFontURLs().size(), 1);
}

} // namespace
