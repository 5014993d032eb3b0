/*
 * Checks the text edits made to a page's HTML before the engine gets it, comparing strings without
 * starting a web engine. Two parameterised suites cover one edit each: admitting the page scheme
 * in the content policy, and fixing the dark colour conditions to a chosen appearance. The last
 * tests cover forEngine, which makes both edits in one pass, can insert a hold script and move
 * large scripts out, and returns UTF-8. Many cases expect the input back unchanged, since an edit
 * in the wrong place would alter the document.
 */
#include "web/PageRewrite.h"

#include "HTMLTemplate.h"

#include <gtest/gtest.h>

using Platform::PageAppearance;
using Platform::PageRewrite;

namespace {

struct PolicyCase {
    // Becomes part of the GoogleTest name, so it must be unique within the suite and made of
    // letters, digits and underscores.
    const char *name;
    QString html;
    QString expected;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the type. It
// keeps whole HTML pages out of the test output.
void PrintTo(const PolicyCase &c, std::ostream *os) { *os << c.name; }

// Builds both the input and the expected page, so the two can differ only in the policy text. A
// policy with quoted words such as 'none' needs the default double quotes around it.
QString policyPage(const QString &policy, const QString &quote = QStringLiteral("\"")) {
    return QStringLiteral("<html><head><meta http-equiv=") + quote + QStringLiteral("Content-Security-Policy") + quote +
           QStringLiteral(" content=") + quote + policy + quote + QStringLiteral("></head><body></body></html>");
}

class AdmitPageScheme : public testing::TestWithParam<PolicyCase> {};

TEST_P(AdmitPageScheme, AddsTheSchemeOnlyWhereFileIsAdmitted) {
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(PageRewrite::admitPageSchemeResources(GetParam().html).toStdString(), GetParam().expected.toStdString());
}

// Only image, media and font directives that already list file: gain the scheme, and one that has
// it is not given it twice. It goes straight after the last source: "FILE:  ;" becomes "FILE:
// corvane-page:  ;", with the case and both trailing spaces kept. A policy outside the head, or
// another kind of meta element, stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Policies, AdmitPageScheme,
    testing::Values(
        PolicyCase{"ThreeResourceDirectives",
                   policyPage("default-src 'none'; img-src file: data:; media-src file: data:; font-src file: data:; "
                              "style-src 'unsafe-inline'; script-src 'nonce-AB'; connect-src 'none'"),
                   policyPage("default-src 'none'; img-src file: data: corvane-page:; media-src file: data: "
                              "corvane-page:; font-src file: data: corvane-page:; style-src 'unsafe-inline'; "
                              "script-src 'nonce-AB'; connect-src 'none'")},
        PolicyCase{"DirectiveWithoutFileStays", policyPage("img-src data:; font-src 'self'"),
                   policyPage("img-src data:; font-src 'self'")},
        PolicyCase{"OtherDirectivesWithFileStay", policyPage("script-src file:; default-src file:"),
                   policyPage("script-src file:; default-src file:")},
        PolicyCase{"AlreadyAdmittedStays", policyPage("img-src file: corvane-page:"),
                   policyPage("img-src file: corvane-page:")},
        PolicyCase{"CaseAndSpacing", policyPage("IMG-SRC  FILE:  ;media-src file:"),
                   policyPage("IMG-SRC  FILE: corvane-page:  ;media-src file: corvane-page:")},
        PolicyCase{"SingleQuotedAttribute", policyPage("img-src file:", "'"), policyPage("img-src file: corvane-page:", "'")},
        PolicyCase{"PolicyInBodyIsNotTouched",
                   QStringLiteral("<head></head><body><meta http-equiv=\"Content-Security-Policy\" "
                                  "content=\"img-src file:\"></body>"),
                   QStringLiteral("<head></head><body><meta http-equiv=\"Content-Security-Policy\" "
                                  "content=\"img-src file:\"></body>")},
        PolicyCase{"OtherMetaIsNotTouched",
                   QStringLiteral("<head><meta name=\"description\" content=\"img-src file:\"></head>"),
                   QStringLiteral("<head><meta name=\"description\" content=\"img-src file:\"></head>")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AdmitPageSchemeInTemplate, TheBuiltInPagePolicyAdmitsTheSchemeForImagesMediaAndFonts) {
    const QString page = HTMLTemplate::builtInPageTemplate();
    const QString rewritten = PageRewrite::admitPageSchemeResources(page);
    EXPECT_TRUE(rewritten.contains("img-src file: data: corvane-page:;"));
    EXPECT_TRUE(rewritten.contains("media-src file: data: corvane-page:;"));
    EXPECT_TRUE(rewritten.contains("font-src file: data: corvane-page:;"));
    // One for each directive checked above, so no other directive and no other part of the
    // template has gained the scheme.
    EXPECT_EQ(rewritten.count("corvane-page:"), 3);
    // Nothing but the three insertions changed.
    QString undone = rewritten;
    undone.replace(" corvane-page:", "");
    EXPECT_EQ(undone, page);
}

struct AppearanceCase {
    const char *name;
    QString html;
    // The appearance to fix the page to, whatever the system's own setting is.
    PageAppearance appearance;
    QString expected;
};
void PrintTo(const AppearanceCase &c, std::ostream *os) { *os << c.name; }

class ApplyAppearance : public testing::TestWithParam<AppearanceCase> {};

// Covers the color-scheme meta element in the head as well as the style elements.
TEST_P(ApplyAppearance, RewritesDarkConditionsInStylesOnly) {
    EXPECT_EQ(PageRewrite::applyAppearance(GetParam().html, GetParam().appearance).toStdString(),
              GetParam().expected.toStdString());
}

// The condition is replaced and its block stays: "all" always matches and "not all" never does.
// Dark conditions change only inside real style elements, even an unclosed one that runs to the
// end of the text. The same words in code samples, comments or script strings are left alone, and
// so are light conditions.
INSTANTIATE_TEST_SUITE_P(
    Pages, ApplyAppearance,
    testing::Values(
        AppearanceCase{"TemplateSpellingDark", "<style>a{}\n@media (prefers-color-scheme: dark){b{}}</style>",
                       PageAppearance::dark, "<style>a{}\n@media all{b{}}</style>"},
        AppearanceCase{"TemplateSpellingLight", "<style>@media (prefers-color-scheme: dark){b{}}</style>",
                       PageAppearance::light, "<style>@media not all{b{}}</style>"},
        AppearanceCase{"CompactSpelling", "<style>x{}@media(prefers-color-scheme:dark){y{}}</style>",
                       PageAppearance::dark, "<style>x{}@media all{y{}}</style>"},
        AppearanceCase{"SeveralStyleElements",
                       "<STYLE type=\"text/css\">@media(prefers-color-scheme:dark){}</STYLE><p></p>"
                       "<style>@media (prefers-color-scheme: dark){}</style>",
                       PageAppearance::light,
                       "<STYLE type=\"text/css\">@media not all{}</STYLE><p></p><style>@media not all{}</style>"},
        AppearanceCase{"TextOutsideStylesStays",
                       "<pre><code>@media (prefers-color-scheme: dark) {}</code></pre>", PageAppearance::dark,
                       "<pre><code>@media (prefers-color-scheme: dark) {}</code></pre>"},
        AppearanceCase{"ScriptsStay",
                       "<script>var s='<style>@media (prefers-color-scheme: dark){}</style>';</script>"
                       "<style>@media (prefers-color-scheme: dark){}</style>",
                       PageAppearance::dark,
                       "<script>var s='<style>@media (prefers-color-scheme: dark){}</style>';</script>"
                       "<style>@media all{}</style>"},
        AppearanceCase{"CommentsStay", "<!-- <style>@media (prefers-color-scheme: dark){}</style> -->",
                       PageAppearance::dark, "<!-- <style>@media (prefers-color-scheme: dark){}</style> -->"},
        AppearanceCase{"LightConditionsStay", "<style>@media (prefers-color-scheme: light){}</style>",
                       PageAppearance::dark, "<style>@media (prefers-color-scheme: light){}</style>"},
        AppearanceCase{"UnclosedStyle", "<style>@media (prefers-color-scheme: dark){}", PageAppearance::dark,
                       "<style>@media all{}"},
        AppearanceCase{"ColorSchemeMetaDark", "<head><meta name=\"color-scheme\" content=\"light dark\"></head>",
                       PageAppearance::dark, "<head><meta name=\"color-scheme\" content=\"dark\"></head>"},
        AppearanceCase{"ColorSchemeMetaLight", "<head><META content='light dark' NAME=color-scheme></head>",
                       PageAppearance::light, "<head><META content='light' NAME=color-scheme></head>"},
        AppearanceCase{"ColorSchemeMetaInBodyStays",
                       "<head></head><body><meta name=\"color-scheme\" content=\"light dark\"></body>",
                       PageAppearance::dark, "<head></head><body><meta name=\"color-scheme\" content=\"light dark\"></body>"},
        AppearanceCase{"PolicyIsNotTheAppearancesBusiness",
                       "<head><meta http-equiv=\"Content-Security-Policy\" content=\"img-src file:\"></head>",
                       PageAppearance::dark,
                       "<head><meta http-equiv=\"Content-Security-Policy\" content=\"img-src file:\"></head>"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PageForEngine, ServesLargeScriptsOfThePageApartAndHoldsTheParserAfterThePolicy) {
    // Exactly at the limit, with `small` one character below it, so the pair pins the limit as
    // inclusive.
    const QString big(PageRewrite::kExternalScriptLength, QChar('x'));
    const QString small = big.chopped(1);
    struct Case {
        const char *name;
        QString script;
        bool servedApart;
    };
    // A script moves out only if it is long enough, carries a nonce and has no src yet. Each of
    // the last three cases breaks one of these conditions. The second shows that tag case, quote
    // style and a space in the end tag do not matter.
    const Case cases[] = {
        {"LargeWithNonce", "<script nonce=\"N1\">" + big + "</script>", true},
        {"LargeWithNonceOtherCase", "<SCRIPT NONCE='N1' type=\"text/javascript\">" + big + "</Script >", true},
        {"SmallWithNonce", "<script nonce=\"N1\">" + small + "</script>", false},
        {"LargeWithoutNonce", "<script>" + big + "</script>", false},
        {"AlreadyExternal", "<script nonce=\"N1\" src=\"a.js\">" + big + "</script>", false},
    };
    for (const Case &c : cases) {
        const QString head = "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'nonce-N1'\">";
        const QString html = head + "</head><body>" + c.script + "<p>after</p></body></html>";
        // Records what the callback is given. It must be called once with the bare script text,
        // without tags, or not at all.
        QStringList asked;
        PageRewrite::ForEngine edits;
        // The plain & in this address has to come out as &amp; in the attribute, as the check on
        // the start of the page expects.
        edits.holdScript = "corvane-page://v/?g=1&hold";
        // Captures `asked` by reference, which works because both live for the same loop pass.
        edits.externalScript = [&](QStringView text) -> std::optional<QString> {
            asked << text.toString();
            return QString("corvane-page://v/?script=7");
        };
        const QString out = QString::fromUtf8(PageRewrite::forEngine(html, edits));
        // The hold comes right after the policy, with the policy's nonce.
        EXPECT_TRUE(out.startsWith(head + "<script nonce=\"N1\" src=\"corvane-page://v/?g=1&amp;hold\"></script></head>"))
            << c.name << ": " << out.left(300).toStdString();
        EXPECT_TRUE(out.endsWith("<p>after</p></body></html>")) << c.name;
        if (c.servedApart) {
            EXPECT_EQ(asked, QStringList{big}) << c.name;
            // The element stays in its place with its text gone, and the src is added after the
            // attributes it already had.
            EXPECT_TRUE(out.contains(" src=\"corvane-page://v/?script=7\"></script><p>after")) << c.name;
            EXPECT_FALSE(out.contains(big)) << c.name;
        } else {
            EXPECT_TRUE(asked.isEmpty()) << c.name;
            // A script that stays has to come through character for character, tags included.
            EXPECT_TRUE(out.contains(c.script)) << c.name;
        }
    }
}

TEST(PageForEngine, MakesBothEditsInOnePassStraightToUtf8) {
    // The accented letter takes two bytes in UTF-8. The emoji is a surrogate pair in QString and
    // takes four, so converting its halves separately would corrupt it.
    const QString page = QString(HTMLTemplate::builtInPageTemplate()).replace(
        QStringLiteral("{{CONTENT}}"), QStringLiteral("<p>Caf\u00e9 \U0001F600 <style>@media (prefers-color-scheme: dark){p{}}</style></p>"));
    for (const PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        // The expected page comes from the two single edits run one after the other, so forEngine
        // has to match what they do together.
        const QString expected = PageRewrite::applyAppearance(PageRewrite::admitPageSchemeResources(page), appearance);
        // Guards against an empty success: if the edits changed nothing, the comparison below
        // would prove little.
        ASSERT_NE(expected, page);
        // The two empty members mean no hold script and no callback, so scripts of any length stay
        // in the page.
        EXPECT_EQ(PageRewrite::forEngine(page, {appearance, {}, {}}), expected.toUtf8());
    }
    // With no appearance given, the dark conditions stay as written and only the policy is edited.
    EXPECT_EQ(PageRewrite::forEngine(page, {}), PageRewrite::admitPageSchemeResources(page).toUtf8());
}

} // namespace
