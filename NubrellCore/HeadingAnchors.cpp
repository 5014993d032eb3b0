/*
 * Gives the attribute-free h1 to h6 elements of formatted HTML ids and links to themselves, and
 * builds a table of contents from the same list. The scanner reports an element, its inner HTML is
 * reduced to a plain title, the title to a slug, and the slug to an id not yet given on the page.
 * The HTML is then rebuilt from the recorded positions. Ids depend on document order: the first
 * heading to ask for a free slug gets it bare, and later ones get numbers.
 */
#include "HeadingAnchors.h"

#include "HTMLTemplate.h"

#include <algorithm>
#include <array>

namespace {

// Finds "<hN>" start tags and the first "</hN>" after each, left to right, continuing after each
// element; a start tag without an end tag is passed over. Same elements as the pattern
// "<h([1-6])>(.*?)</h\1>" with "." matching line breaks, in linear time: the next end tag of
// each level is remembered, so no part of the text is scanned twice for one level.
template <typename Visit>
void scanHeadings(const QString &html, Visit visit) {
    static const std::array<QString, 7> endTags{QString(), QStringLiteral("</h1>"), QStringLiteral("</h2>"), QStringLiteral("</h3>"),
                                                QStringLiteral("</h4>"), QStringLiteral("</h5>"), QStringLiteral("</h6>")};
    std::array<qsizetype, 7> nextEnd;
    nextEnd.fill(-2); // -2: not searched yet; -1: none left
    const QStringView text(html);
    const QChar *const data = text.data();
    const qsizetype size = text.size();
    // The size test keeps the three reads after "<" inside the text.
    for (qsizetype at = 0; (at = text.indexOf(QLatin1Char('<'), at)) >= 0 && at + 4 <= size; ++at) {
        if (data[at + 1] != QLatin1Char('h') || data[at + 3] != QLatin1Char('>'))
            continue;
        const char16_t digit = data[at + 2].unicode();
        if (digit < u'1' || digit > u'6')
            continue;
        const int level = digit - u'0';
        const qsizetype innerStart = at + 4;
        qsizetype &end = nextEnd[level];
        // Searches again only when the remembered end tag lies behind this start tag. The value -1
        // is final: once a level has no end tag left, its further start tags are skipped without a
        // search, which keeps the scan linear.
        if (end == -2 || (end >= 0 && end < innerStart))
            end = text.indexOf(endTags[level], innerStart);
        if (end < 0)
            continue;
        // An h2 holding "A" at offset 0 has its inner text at 4 and its end tag at 5, so it ends
        // at 10. A heading nested inside another is part of the inner text and is not visited
        // itself.
        visit(level, at, end + 5, text.mid(innerStart, end - innerStart));
        at = end + 4; // the loop steps past the end tag
    }
}

// Marks count because spacing ones survive the stripping in slugify and would otherwise split a
// word.
bool isSlugCharacter(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

// Calls visit(code point, its UTF-16 units) for each code point; lone surrogates pass as they are.
template <typename Visit>
void forEachCodePoint(QStringView text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(text[i], text[i + 1]), text.mid(i, 2));
            ++i;
        } else {
            visit(char32_t(text[i].unicode()), text.mid(i, 1));
        }
    }
}

// ASCII needs no normalization and folds to lower case.
QString asciiSlug(QStringView text) {
    QString slug;
    slug.reserve(text.size());
    // The hyphen is held back until the next kept character, so a run of other characters gives
    // one hyphen and a run at either end gives none: " Hello, World!" becomes "hello-world".
    bool pendingSeparator = false;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool upper = c >= 'A' && c <= 'Z';
        if (!letter && !upper) {
            pendingSeparator = true;
            continue;
        }
        if (pendingSeparator && !slug.isEmpty())
            slug.append(QLatin1Char('-'));
        pendingSeparator = false;
        slug.append(upper ? QChar(c + ('a' - 'A')) : ch);
    }
    return slug;
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString slugify(const QString &text) {
    if (isAscii(text))
        return asciiSlug(text);
    // Diacritics: decompose, drop the non-spacing marks, compose again (Hangul syllables would
    // otherwise stay as separate jamo).
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    // Decomposing splits "é" into "e" and a non-spacing accent. The accent is dropped here, so
    // "Café" ends up as "cafe".
    forEachCodePoint(decomposed, [&](char32_t c, QStringView units) {
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            stripped.append(units);
    });
    const QString folded = stripped.normalized(QString::NormalizationForm_C).toCaseFolded().toLower();

    QString slug;
    slug.reserve(folded.size());
    bool pendingSeparator = false;
    forEachCodePoint(folded, [&](char32_t c, QStringView units) {
        if (!isSlugCharacter(c)) {
            pendingSeparator = true;
            return;
        }
        if (pendingSeparator && !slug.isEmpty())
            slug.append(QLatin1Char('-'));
        pendingSeparator = false;
        slug.append(units);
    });
    return slug;
}

QString headingID(const QString &title, HeadingIDCounts &counts) {
    QString base = slugify(title);
    if (base.isEmpty())
        base = QStringLiteral("section");
    int &n = counts.perBase[base];
    QString id;
    // Each try uses up a number, and n keeps that for the next call. The titles "Intro", "Intro
    // 2", "Intro" give "intro", "intro-2" and "intro-3": the third finds "intro-2" taken and moves
    // on.
    do {
        id = n == 0 ? base : base + QLatin1Char('-') + QString::number(n + 1);
        ++n;
    } while (counts.given.contains(id));
    counts.given.insert(id);
    return id;
}

QString headingTitle(const QString &innerHTML) {
    // Every "<", at least one character that is not ">", then ">" is removed.
    if (!innerHTML.contains(QLatin1Char('<')) && !innerHTML.contains(QLatin1Char('&')))
        return innerHTML.trimmed();
    QString text;
    text.reserve(innerHTML.size());
    const QStringView in(innerHTML);
    qsizetype i = 0;
    qsizetype nextClose = -2;
    while (i < in.size()) {
        const qsizetype open = in.indexOf(QLatin1Char('<'), i);
        if (open < 0)
            break;
        if (nextClose != -1 && nextClose <= open)
            nextClose = in.indexOf(QLatin1Char('>'), open + 1);
        // With no ">" left, the rest cannot hold a tag and is kept whole, including its "<".
        if (nextClose < 0)
            break;
        // An empty "<>" is not a tag here: the "<" is kept now and the ">" follows with the next
        // copied piece.
        if (nextClose == open + 1) {
            text.append(in.mid(i, open + 1 - i));
            i = open + 1;
            continue;
        }
        text.append(in.mid(i, open - i));
        i = nextClose + 1;
    }
    text.append(in.mid(i));
    if (!text.contains(QLatin1Char('&')))
        return text.trimmed();
    // Decoding waits until the tags are gone, so "&lt;b&gt;" becomes visible text instead of being
    // removed. "&amp;" must come last: decoded first, "&amp;lt;" would turn into "&lt;" and then
    // into "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.trimmed();
}

QList<HeadingEntry> findHeadings(const QString &html) {
    QList<HeadingEntry> entries;
    // One object for the whole page; fresh counts for each heading would let equal titles share an
    // id.
    HeadingIDCounts counts;
    scanHeadings(html, [&](int level, qsizetype start, qsizetype end, QStringView inner) {
        HeadingEntry entry;
        entry.level = level;
        entry.innerHTML = inner.toString();
        entry.title = headingTitle(entry.innerHTML);
        entry.id = headingID(entry.title, counts);
        entry.position = start;
        entry.length = end - start;
        entries.append(std::move(entry));
    });
    return entries;
}

AnchoredHTML addHeadingAnchors(const QString &html) {
    const QList<HeadingEntry> entries = findHeadings(html);
    if (entries.isEmpty())
        return {html, QString()};
    const QString anchorLabel = escapeHTML(chromeText(QStringLiteral("Link to this heading")));
    // Built front to back in one pass; the same text as replacing each element from the last.
    QString out;
    out.reserve(html.size() + entries.size() * 128);
    qsizetype copied = 0;
    for (const HeadingEntry &entry : entries) {
        // Positions refer to the input, which is not modified, so they stay valid while the output
        // grows. The variable copied marks how much of the input is already dealt with.
        out.append(QStringView(html).mid(copied, entry.position - copied));
        const QString level = QString::number(entry.level);
        const QString id = escapeHTML(entry.id);
        // The inner HTML goes back unescaped because it is already markup, while the id is escaped
        // for use in attributes.
        out += QLatin1String("<h") + level + QLatin1String(" id=\"") + id +
               QLatin1String("\"><a class=\"corvane-heading-anchor\" href=\"#") + id + QLatin1String("\" aria-label=\"") +
               anchorLabel + QLatin1String("\">#</a>") + entry.innerHTML + QLatin1String("</h") + level +
               QLatin1Char('>');
        copied = entry.position + entry.length;
    }
    out.append(QStringView(html).mid(copied));
    return {out, tableOfContentsHTML(entries)};
}

QString tableOfContentsHTML(const QList<HeadingEntry> &entries) {
    if (entries.size() < 2)
        return QString();
    QStringList links;
    links.reserve(entries.size());
    for (const HeadingEntry &entry : entries) {
        // The title was decoded to plain text by headingTitle, so it has to be escaped again. The
        // links form a flat list, and the level shows only in the class name.
        links.append(QStringLiteral("<a class=\"corvane-toc-link corvane-toc-level-") + QString::number(entry.level) +
                     QStringLiteral("\" href=\"#") + escapeHTML(entry.id) + QStringLiteral("\">") + escapeHTML(entry.title) +
                     QStringLiteral("</a>"));
    }
    return QStringLiteral("<nav class=\"corvane-intelligence corvane-toc\" aria-label=\"") +
           escapeHTML(chromeText(QStringLiteral("Table of contents"))) + QStringLiteral("\">\n<div class=\"corvane-eyebrow\">") +
           escapeHTML(chromeText(QStringLiteral("On this page"))) + QStringLiteral("</div>\n<div class=\"corvane-toc-list\">\n") +
           links.join(QLatin1Char('\n')) + QStringLiteral("\n</div>\n</nav>\n");
}
