/*
 * Finds out which of three script libraries a page has use for, and which of them a given script
 * text is. usesOf() goes through the HTML once from the body tag onwards, alternating between
 * stretches of text, searched for mathematics, and tags, which reveal highlighting and diagrams.
 * It works on the text with no full parse, so a result of true means a possible use, not a certain
 * one.
 */
#include "web/PageLibraries.h"

#include "web/PageArticle.h"


#include <algorithm>
#include <iterator>

namespace Platform {

namespace {

// The element name of a tag "<name …>" or "</name>".
struct TagName {
    QStringView name;
    bool closing = false;
};
// The tag must start at its "<". The name ends at the first character that is neither letter nor
// digit, so a closing pre tag gives "pre" with closing set, and a lone "<" gives an empty name
// that matches no element.
TagName tagName(QStringView tag) {
    qsizetype at = 1;
    const bool closing = tag.size() > 1 && tag.at(1) == QLatin1Char('/');
    if (closing)
        ++at;
    const qsizetype from = at;
    while (at < tag.size() && tag.at(at).isLetterOrNumber())
        ++at;
    return {tag.sliced(from, at - from), closing};
}

bool is(QStringView name, QLatin1String wanted) { return name.compare(wanted, Qt::CaseInsensitive) == 0; }

// Elements whose text MathJax skips (its skipHtmlTags), plus those that are no text at all.
const QLatin1String kSkipped[] = {QLatin1String("pre"), QLatin1String("code"), QLatin1String("script"),
                                  QLatin1String("noscript"), QLatin1String("style"), QLatin1String("textarea")};

// One dollar sign is enough, so "costs $5" counts as mathematics. Numeric references are looked
// for without their semicolon, since HTML decodes them without it too.
bool hasDelimiter(QStringView text) {
    if (text.contains(QLatin1Char('$')) || text.contains(QLatin1String("\\(")) || text.contains(QLatin1String("\\[")))
        return true;
    // A character reference may spell either character.
    for (QLatin1String reference : {QLatin1String("&dollar;"), QLatin1String("&#36"), QLatin1String("&#x24"),
                                    QLatin1String("&bsol;"), QLatin1String("&#92"), QLatin1String("&#x5c")}) {
        if (text.contains(reference, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool PageLibraries::Uses::uses(Library library) const {
    switch (library) {
    case Library::highlighting:
        return highlighting;
    case Library::diagrams:
        return diagrams;
    case Library::mathematics:
        return mathematics;
    }
    // Reached only by a value outside the enumeration, which then counts as used.
    return true;
}

PageLibraries::Uses PageLibraries::usesOf(const QString &html) {
    Uses uses;
    const QStringView page(html);
    const qsizetype body = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    // Without a body tag there is no place to start from, so all three count as used.
    if (body < 0)
        return {true, true, true};
    const QString nonce = PageArticle::nonceOf(html);
    qsizetype at = body;
    // Starts at the page's end so that no text is examined before the body tag has been read;
    // after that it marks where the text behind the last tag begins.
    qsizetype textFrom = page.size();
    int skipDepth = 0; // inside elements whose text MathJax skips
    while (at < page.size()) {
        const qsizetype open = page.indexOf(QLatin1Char('<'), at);
        const qsizetype textEnd = open < 0 ? page.size() : open;
        if (skipDepth == 0 && textFrom < textEnd && !uses.mathematics)
            uses.mathematics = hasDelimiter(page.sliced(textFrom, textEnd - textFrom));
        if (open < 0)
            break;
        if (page.sliced(open).startsWith(QLatin1String("<!--"))) {
            // A comment without an end runs to the end of the page, which also ends the loop.
            const qsizetype close = page.indexOf(QLatin1String("-->"), open + 4);
            at = textFrom = close < 0 ? page.size() : close + 3;
            continue;
        }
        const qsizetype close = page.indexOf(QLatin1Char('>'), open);
        const qsizetype tagEnd = close < 0 ? page.size() : close + 1;
        const QStringView tag = page.sliced(open, tagEnd - open);
        const TagName name = tagName(tag);
        if (!name.closing && is(name.name, QLatin1String("script"))) {
            // Without a nonce no script stops the scan, and it goes on to the end of the page.
            if (!nonce.isEmpty() && tag.contains(QLatin1String("nonce=\"%1\"").arg(nonce)))
                break; // the page's own scripts: the article is behind
            // The script's code is jumped over whole, since a "<" or "$" in it is neither a tag
            // nor mathematics. The scan goes on at the end tag itself.
            const qsizetype end = page.indexOf(QLatin1String("</script"), tagEnd, Qt::CaseInsensitive);
            at = textFrom = end < 0 ? page.size() : end;
            continue;
        }
        uses.highlighting |= !name.closing && is(name.name, QLatin1String("pre"));
        // The whole tag is searched, attributes included, so a code element with the class
        // "language-mermaid" counts.
        uses.diagrams |= tag.contains(QLatin1String("mermaid"), Qt::CaseInsensitive);
        if (std::any_of(std::begin(kSkipped), std::end(kSkipped), [&](QLatin1String skipped) { return is(name.name, skipped); })) {
            // The floor at zero keeps a stray closing tag from cancelling a later opening one:
            // after a lone closing pre, the next pre still raises the depth to 1 and its text is
            // skipped.
            if (name.closing)
                skipDepth = std::max(0, skipDepth - 1);
            else if (!tag.endsWith(QLatin1String("/>")))
                ++skipDepth;
        }
        at = textFrom = tagEnd;
    }
    return uses;
}

// The first match decides, so a text naming both mermaid and MathJax near its start is taken for
// diagrams. The first two libraries are looked for in the first 1024 characters, MathJax in the
// first 65536; std::min keeps first() within a shorter text. A text that matches none gives
// nullopt.
std::optional<PageLibraries::Library> PageLibraries::identify(QStringView scriptText) {
    const QStringView head = scriptText.first(std::min<qsizetype>(scriptText.size(), 1024));
    if (head.contains(QLatin1String("Highlight.js")) || head.contains(QLatin1String("var hljs=")))
        return Library::highlighting;
    if (head.contains(QLatin1String(".mermaid=")) || head.contains(QLatin1String("mermaid"), Qt::CaseInsensitive))
        return Library::diagrams;
    if (scriptText.first(std::min<qsizetype>(scriptText.size(), 64 * 1024)).contains(QLatin1String("MathJax")))
        return Library::mathematics;
    return std::nullopt;
}

} // namespace Platform
