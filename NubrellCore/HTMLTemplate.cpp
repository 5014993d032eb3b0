/*
 * Assembles a complete page by replacing the double-brace placeholders of a template with the
 * title, body, styles, scripts and a nonce. The values are prepared first: the title is escaped,
 * style end tags in custom CSS are broken up and class names are filtered, while the body and the
 * bundled styles and scripts go in as they are. The template is then copied once, with
 * placeholders swapped on the way. A template that cannot be read falls back to the built-in page,
 * a style or script to empty text.
 */
#include "HTMLTemplate.h"

#include "CoreResourceBundle.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <QUuid>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

namespace {

// 21 lines joined by line feeds, no line feed after the last.
const char kBuiltInPage[] =
    R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light dark">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src file: data:; media-src file: data:; font-src file: data:; style-src 'unsafe-inline'; script-src 'nonce-{{SCRIPT_NONCE}}'; connect-src 'none'; object-src 'none'; frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'">
<title>{{TITLE}}</title>
<style>{{HIGHLIGHT_LIGHT_CSS}}
@media (prefers-color-scheme: dark){{{HIGHLIGHT_DARK_CSS}}}
{{CUSTOM_CSS}}</style>
</head>
<body><article class="markdown-body {{ARTICLE_CLASSES}}">{{CONTENT}}</article>
<script nonce="{{SCRIPT_NONCE}}">{{HIGHLIGHT_JS}}</script>
<script nonce="{{SCRIPT_NONCE}}">if(typeof hljs!=='undefined'){hljs.highlightAll();}</script>
<script nonce="{{SCRIPT_NONCE}}">{{MERMAID_JS}}</script>
<script nonce="{{SCRIPT_NONCE}}">if(typeof mermaid!=='undefined'){mermaid.initialize({startOnLoad:true,securityLevel:'strict'});}</script>
<script nonce="{{SCRIPT_NONCE}}">window.MathJax={tex:{inlineMath:[['$','$'],['\\(','\\)']],displayMath:[['$$','$$'],['\\[','\\]']],processEscapes:true},options:{skipHtmlTags:['script','noscript','style','textarea','pre','code']},svg:{fontCache:'none'}};</script>
<script nonce="{{SCRIPT_NONCE}}">{{MATHJAX_JS}}</script>
<script nonce="{{SCRIPT_NONCE}}">window.__nubrellRenderState={status:'ready',errors:[]};Object.getOwnPropertyDescriptor(Document.prototype,'documentElement').get.call(document).setAttribute('data-nubrell-render-status','ready');window.dispatchEvent(new CustomEvent('nubrell-render-ready',{detail:window.__nubrellRenderState}));</script>
</body></html>)HTML";

// "</style" in any letter case becomes the literal "<\/style", so custom CSS cannot end the
// style element.
QString escapeStyleEnd(const QString &css) {
    static const QString needle = QStringLiteral("</style");
    QString out;
    out.reserve(css.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = css.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(css).mid(from, at - from);
        out += QStringLiteral("<\\/style");
        // The whole match is skipped, so "</STYLE" also comes out in lower case, while the
        // characters after it are copied unchanged.
        from = at + needle.size();
    }
    out += QStringView(css).mid(from);
    return out;
}

// A resource that cannot be read counts as empty and leaves its style or script element blank. The
// built-in page tests for hljs and mermaid before using them, so it copes with that.
QString resourceOrEmpty(const QString &name, const QString &ext) {
    return readCoreResourceText(name, ext).value_or(QString());
}

bool isClassCharacter(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'-' || c == U'_';
}

} // namespace

const QString &HTMLTemplate::builtInPageTemplate() {
    static const QString page = QString::fromUtf8(kBuiltInPage);
    return page;
}

QString HTMLTemplate::loadPageTemplate() {
    if (auto text = readCoreResourceText(QStringLiteral("template"), QStringLiteral("html")))
        return *text;
    return builtInPageTemplate();
}

QString HTMLTemplate::makeNonce() {
    // The UUID prints as 32 hexadecimal digits and four hyphens; dropping the hyphens leaves 32
    // characters.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(QLatin1Char('-'));
}

QString HTMLTemplate::build(const QString &bodyHTML, const QString &title, const RenderCustomization &customization) {
    const QString page = loadPageTemplate();
    // Made once per page, because the browser runs a script only if its nonce equals the one in
    // the policy. A second call for the script elements would stop them from running.
    const QString nonce = makeNonce();
    const std::pair<QLatin1String, QString> values[] = {
        {QLatin1String("{{TITLE}}"), escapeHTML(title)},
        {QLatin1String("{{SCRIPT_NONCE}}"), nonce},
        {QLatin1String("{{CUSTOM_CSS}}"), escapeStyleEnd(customization.additionalCSS())},
        {QLatin1String("{{ARTICLE_CLASSES}}"), sanitizedArticleClasses(customization.articleClassNames())},
        {QLatin1String("{{HIGHLIGHT_LIGHT_CSS}}"), resourceOrEmpty(QStringLiteral("highlight-light.min"), QStringLiteral("css"))},
        {QLatin1String("{{HIGHLIGHT_DARK_CSS}}"), resourceOrEmpty(QStringLiteral("highlight-dark.min"), QStringLiteral("css"))},
        {QLatin1String("{{HIGHLIGHT_JS}}"), resourceOrEmpty(QStringLiteral("highlight.min"), QStringLiteral("js"))},
        {QLatin1String("{{MERMAID_JS}}"), resourceOrEmpty(QStringLiteral("mermaid.min"), QStringLiteral("js"))},
        {QLatin1String("{{MATHJAX_JS}}"), resourceOrEmpty(QStringLiteral("mathjax-tex-svg"), QStringLiteral("js"))},
        {QLatin1String("{{CONTENT}}"), bodyHTML},
    };
    // One pass over the template text: what a value brings in (a file name holding
    // "{{CONTENT}}{{SCRIPT_NONCE}}") is never filled again, so no value can borrow the nonce.
    QString out;
    qsizetype reserve = page.size();
    for (const auto &value : values)
        reserve += value.second.size();
    out.reserve(reserve);
    qsizetype from = 0;
    for (qsizetype at = page.indexOf(QLatin1String("{{")); at >= 0; at = page.indexOf(QLatin1String("{{"), at)) {
        const auto match = std::find_if(std::begin(values), std::end(values), [&](const auto &value) {
            return QStringView(page).sliced(at).startsWith(value.first);
        });
        // The variable from stays put here, so a skipped brace or an unknown placeholder is still
        // copied with the next stretch. In the dark style rule, the outer braces left over this
        // way open and close the media block.
        if (match == std::end(values)) {
            ++at; // "{{{NAME}}}" holds a placeholder one character on
            continue;
        }
        out += QStringView(page).sliced(from, at - from);
        out += match->second;
        at += match->first.size();
        from = at;
    }
    out += QStringView(page).sliced(from);
    return out;
}

// A name with one wrong character is dropped whole, not repaired: " wide " gives "wide", but "wide
// page" gives nothing because of its inner space. Duplicates are kept.
QString sanitizedArticleClasses(const QStringList &names) {
    QStringList kept;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        bool valid = true;
        // Goes by code points, not UTF-16 units, so a letter outside the basic plane is tested as
        // one character and not as two surrogates, which would fail.
        for (char32_t c : trimmed.toUcs4()) {
            if (!isClassCharacter(c)) {
                valid = false;
                break;
            }
        }
        if (valid)
            kept.append(trimmed);
    }
    return kept.join(QLatin1Char(' '));
}

// Looks at each input character once, so the "&" it writes is not escaped again. Text that is
// already escaped gains another level: "&lt;" becomes "&amp;lt;".
QString escapeHTML(const QString &text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// The text is itself the lookup key, so it must equal the English source in the translation file
// exactly. Without a translation it comes back unchanged.
QString chromeText(const QString &text) {
    // Translations live in the core's bundle as translations/nubrellcore_<language>.qm; English
    // ships as the source text itself.
    static QTranslator *translator = [] {
        // Runs on the first call only. A failed load is remembered as a null pointer, so later
        // calls neither retry nor follow a change of the system locale.
        auto *t = new QTranslator;
        const QString folder = coreResourceBundle().resourcePath() + QStringLiteral("/translations");
        if (!t->load(QLocale::system(), QStringLiteral("nubrellcore"), QStringLiteral("_"), folder)) {
            delete t;
            return static_cast<QTranslator *>(nullptr);
        }
        return t;
    }();
    if (translator) {
        // Asks the translator directly, so it need not be installed in the application. The
        // context and the disambiguation text must match the entries in the .qm file.
        const QString translated = translator->translate("NubrellCore", text.toUtf8().constData(),
                                                         "Generated preview chrome");
        if (!translated.isEmpty())
            return translated;
    }
    return text;
}
