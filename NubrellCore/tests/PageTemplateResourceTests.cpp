#include "CoreResourceBundle.h"
#include "HTMLTemplate.h"
#include "TestSupport.h"

#include <QRegularExpression>

namespace {

// The template shipped in the build tree's bundle keeps the contract of the built-in page.
TEST(PageTemplateResourceTest, ShippedTemplateKeepsPlaceholdersPolicyAndNonces) {
    const QString shipped = HTMLTemplate::loadPageTemplate();
    ASSERT_NE(shipped, HTMLTemplate::builtInPageTemplate());
    const QStringList placeholders{"{{TITLE}}", "{{SCRIPT_NONCE}}", "{{CUSTOM_CSS}}", "{{ARTICLE_CLASSES}}",
                                   "{{HIGHLIGHT_LIGHT_CSS}}", "{{HIGHLIGHT_DARK_CSS}}", "{{HIGHLIGHT_JS}}",
                                   "{{MERMAID_JS}}", "{{MATHJAX_JS}}", "{{CONTENT}}"};
    for (const QString &placeholder : placeholders)
        EXPECT_TRUE(shipped.contains(placeholder)) << placeholder.toStdString();

    // The lines the web layer rewrites and the scripts set up, found by what they hold, never by
    // their place: the same policy line (its file: directives are rewritten alike), the dark
    // highlighting block in the spelling the web layer rewrites, and the MathJax setup.
    const struct {
        const char *name;
        QRegularExpression line;
    } contract[] = {
        {"policy", QRegularExpression(QStringLiteral("^<meta http-equiv=\"Content-Security-Policy\" .*>$"))},
        {"dark highlighting", QRegularExpression(QStringLiteral("^@media \\(prefers-color-scheme: dark\\)\\{\\{\\{HIGHLIGHT_DARK_CSS\\}\\}\\}$"))},
        {"MathJax setup", QRegularExpression(QStringLiteral("^<script nonce=\"\\{\\{SCRIPT_NONCE\\}\\}\">window\\.MathJax=.*</script>$"))},
    };
    const auto linesMatching = [](const QString &page, const QRegularExpression &line) {
        QStringList found;
        for (const QString &candidate : page.split(QLatin1Char('\n')))
            if (line.match(candidate).hasMatch())
                found << candidate;
        return found;
    };
    for (const auto &c : contract) {
        SCOPED_TRACE(c.name);
        const QStringList inBuiltIn = linesMatching(HTMLTemplate::builtInPageTemplate(), c.line);
        ASSERT_EQ(inBuiltIn.size(), 1);
        EXPECT_EQ(linesMatching(shipped, c.line), inBuiltIn) << inBuiltIn.first().toStdString();
    }
    // One style element (the PDF export adds its print styles before it ends), custom CSS last.
    EXPECT_EQ(shipped.count(QStringLiteral("<style")), 1);
    EXPECT_TRUE(shipped.contains(QStringLiteral("{{CUSTOM_CSS}}</style>")));
    // Every script carries the nonce; the base styles read the themes' properties.
    EXPECT_EQ(shipped.count(QStringLiteral("<script")), shipped.count(QStringLiteral("<script nonce=\"{{SCRIPT_NONCE}}\">")));
    for (const char *property : {"--fgColor-default", "--fgColor-muted", "--fgColor-accent", "--bgColor-default",
                                 "--bgColor-muted", "--borderColor-default", "--fontStack-monospace"})
        EXPECT_TRUE(shipped.contains(QStringLiteral("var(%1)").arg(QLatin1String(property)))) << property;
    EXPECT_TRUE(shipped.contains(QStringLiteral("--fontStack-monospace:")));
    EXPECT_TRUE(shipped.contains(QStringLiteral("<article class=\"markdown-body {{ARTICLE_CLASSES}}\">{{CONTENT}}</article>")));

    const QString page = HTMLTemplate::build(QStringLiteral("<p>x</p>"), QStringLiteral("T"), RenderCustomization::none());
    for (const QString &placeholder : placeholders)
        EXPECT_FALSE(page.contains(placeholder)) << placeholder.toStdString();
    const auto nonce = QRegularExpression(QStringLiteral("'nonce-([0-9A-F]{32})'")).match(page).captured(1);
    ASSERT_FALSE(nonce.isEmpty());
    EXPECT_EQ(page.count(QStringLiteral("<script nonce=\"%1\">").arg(nonce)), shipped.count(QStringLiteral("<script")));
}

} // namespace
