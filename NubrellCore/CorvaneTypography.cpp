/*
 * Supplies the reader and PDF page themes and the fonts they go with. combine() joins the embedded
 * font rule, a theme's CSS and a provider's customization into one RenderCustomization. The theme
 * texts are constants, while the font rule is built from the core's resource bundle on first use
 * and cached under a mutex.
 */
#include "CorvaneTypography.h"

#include "CoreResourceBundle.h"
#include "foundation/CorvaneError.h"
#include "foundation/FileReader.h"

#include <mutex>
#include <optional>

namespace {

// Always light: a PDF has no dark appearance.
const char kPdfThemeCSS[] = R"CSS(
:root, .markdown-body.corvane-pdf{--fgColor-default:#20283D;--fgColor-muted:#525D70;--fgColor-accent:#354BD1;--bgColor-default:#FFFEFB;--bgColor-muted:#F4F5FC;--borderColor-default:#DDD8CE;color-scheme:light}
html,body,.markdown-body.corvane-pdf{background:#FFFEFB;color:#20283D}
.markdown-body.corvane-pdf{padding:28px 37px;max-width:none;font-size:15px;font-variant-ligatures:none}
.corvane-pdf .corvane-toc,.corvane-pdf .corvane-heading-anchor{display:none}
.corvane-pdf h1,.corvane-pdf h2,.corvane-pdf h3{font-family:'Instrument Serif',Georgia,serif;font-weight:400;line-height:1.08;border:none}
.corvane-pdf h1{font-size:50px;margin-top:0}
.corvane-pdf h2{font-size:31px}
.corvane-pdf h3{font-size:23px}
.corvane-pdf table{width:100%;display:table;border-collapse:collapse}
.corvane-pdf th,.corvane-pdf td{border:none;border-bottom:1px solid #DDD8CE;text-align:left}
.corvane-pdf th{border-top:1px solid #20283D}
.corvane-pdf tr:nth-child(2n){background:transparent})CSS";

// Most colours go through custom properties, so the dark block only redefines those. It must
// follow the light block, and the narrow-screen block must stay last, because at equal specificity
// the later rule wins. The h1 size follows 8vw between 42px and 72px, giving 64px at a width of
// 800px; from 690px down it is 52px.
const char kReaderThemeCSS[] = R"CSS(
:root,.markdown-body.corvane-reader{--fgColor-default:#20283D;--fgColor-muted:#525D70;--fgColor-accent:#354BD1;--bgColor-default:#FCFAF5;--bgColor-muted:#EBEDFB;--borderColor-default:#D5CFBF}
html,body,.markdown-body.corvane-reader{background:var(--bgColor-default);color:var(--fgColor-default)}
@media(prefers-color-scheme:dark){:root,.markdown-body.corvane-reader{--fgColor-default:#F3EFE7;--fgColor-muted:#B9C1D3;--fgColor-accent:#AFBAFF;--bgColor-default:#272E42;--bgColor-muted:#293767;--borderColor-default:#455067}}
.markdown-body.corvane-reader{max-width:1025px;padding:44px clamp(26px,11%,110px) 60px;line-height:1.6}
.corvane-reader .corvane-toc{display:none}
.corvane-reader .corvane-frontmatter{box-shadow:none;border-radius:6px;background:var(--bgColor-muted);margin-bottom:20px}
.corvane-reader h1,.corvane-reader h2,.corvane-reader h3{font-family:'Instrument Serif',Georgia,serif;font-weight:400;line-height:1.05}
.corvane-reader h1{font-size:clamp(42px,8vw,72px);border:none;padding:0;margin:0 0 12px}
.corvane-reader h1 + p{font-size:18px;color:var(--fgColor-muted);margin-bottom:22px;padding-bottom:21px;border-bottom:1px solid var(--borderColor-default)}
.corvane-reader h2{font-size:36px;border:none;padding:0;margin:22px 0 10px}
.corvane-reader h3{font-size:30px;margin:26px 0 10px}
.corvane-reader table{width:100%;display:table;border-collapse:collapse}
.corvane-reader th,.corvane-reader td{border:none;border-bottom:1px solid var(--borderColor-default);text-align:left;padding:10px 4px}
.corvane-reader th{border-top:1px solid var(--fgColor-default);font-size:12px;font-family:var(--fontStack-monospace);letter-spacing:.06em;text-transform:uppercase}
.corvane-reader tr:nth-child(2n){background:transparent}
.corvane-reader .mermaid{border:0;border-radius:6px;padding:10px}
.corvane-reader .mermaid svg{max-height:84px}
.corvane-reader .corvane-heading-anchor{display:none}
@media(max-width:690px){.markdown-body.corvane-reader{padding:32px 32px 50px}
.corvane-reader h1{font-size:52px}
.corvane-reader h2{font-size:30px}})CSS";

RenderCustomization combine(const QString &themeCSS, const QString &themeClass, const RenderCustomization &given) {
    // The class has to match the one in the theme's selectors, or the rules written for it apply
    // to nothing. For the PDF theme and a given class "wide" the list is "corvane-pdf", "wide".
    QStringList classes{themeClass};
    classes += given.articleClassNames();
    return RenderCustomization(given.identifier(),
                               CorvaneTypography::fontFaceRule() + themeCSS + QLatin1Char('\n') + given.additionalCSS(),
                               classes);
}

} // namespace

QList<QUrl> CorvaneTypography::appFontURLs() {
    QList<QUrl> urls;
    for (const auto &name : {QStringLiteral("InstrumentSerif"), QStringLiteral("IBMPlexMono")}) {
        // A font the bundle lacks is left out, so the list may be shorter or empty.
        if (auto url = coreResourceBundle().urlForResource(name, QStringLiteral("ttf")))
            urls.append(*url);
    }
    return urls;
}

namespace {
std::mutex fontFaceRuleMutex;
std::optional<QString> cachedFontFaceRule;
} // namespace

const QString &CorvaneTypography::fontFaceRule() {
    // Kept for the process, also when empty: a missing or unreadable font is not retried.
    std::lock_guard lock(fontFaceRuleMutex);
    // The lock is held through the reading and encoding below, so threads calling at the same time
    // do that work once. coreResourceBundle() takes its own lock inside this one and never calls
    // back here.
    if (cachedFontFaceRule)
        return *cachedFontFaceRule;
    cachedFontFaceRule = [] {
        const auto path = coreResourceBundle().pathForResource(QStringLiteral("InstrumentSerif"), QStringLiteral("ttf"));
        if (!path)
            return QString();
        try {
            const QByteArray font = Platform::FileReader::readBytes(*path);
            // Base64 turns every 3 bytes into 4 characters, so a font of 60,000 bytes adds 80,000
            // characters to each customization. The result is plain ASCII, which fromLatin1()
            // converts exactly.
            return QStringLiteral("@font-face {font-family: 'Instrument Serif';src:url(data:font/ttf;base64,") +
                   QString::fromLatin1(font.toBase64()) +
                   QStringLiteral(") format('truetype');font-display:swap;}");
        } catch (const CorvaneError &) {
            // An empty string rather than an unset optional, so the failure is cached too and the
            // page uses the theme's fallback fonts.
            return QString();
        }
    }();
    return *cachedFontFaceRule;
}

void CorvaneTypography::resetFontFaceRuleForTesting() {
    std::lock_guard lock(fontFaceRuleMutex);
    // Destroys the cached string, so no reference returned earlier may still be in use. After a
    // change of the testing bundle this call is needed for the rule to follow it.
    cachedFontFaceRule.reset();
}

const QString &CorvaneTypography::pdfThemeCSS() {
    static const QString css = QString::fromUtf8(kPdfThemeCSS);
    return css;
}

const QString &CorvaneTypography::readerThemeCSS() {
    // Converted on the first call and then shared; the returned reference stays valid until the
    // process ends.
    static const QString css = QString::fromUtf8(kReaderThemeCSS);
    return css;
}

RenderCustomization CorvaneTypography::pdfCustomization(const RenderCustomization &combining) {
    return combine(pdfThemeCSS(), QStringLiteral("corvane-pdf"), combining);
}

RenderCustomization CorvaneTypography::readerCustomization(const RenderCustomization &combining) {
    // The theme text and the class name belong together: swapping only one would leave the
    // selectors without a match.
    return combine(readerThemeCSS(), QStringLiteral("corvane-reader"), combining);
}
