/*
 * Turns character references in HTML text back into the characters they stand for, walking the
 * input once from left to right and copying whatever it cannot decode. Two modes share that walk:
 * one matches a short fixed list of escapes, the other parses numeric references and looks names
 * up in a table. Decoded characters go straight to the output and are not read again, so one call
 * removes one level of escaping.
 */
#include "HTMLCharacterReferences.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace {

// Built once, on the first call, and shared by later calls. The keys are case-sensitive: "Agrave"
// and "agrave" are different letters.
const QHash<QString, char32_t> &namedReferences() {
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t{{QStringLiteral("amp"), U'&'},
                                   {QStringLiteral("lt"), U'<'},
                                   {QStringLiteral("gt"), U'>'},
                                   {QStringLiteral("quot"), U'"'},
                                   {QStringLiteral("apos"), U'\''}};
        // HTML's Latin-1 names, U+00A0 to U+00FF in order.
        static const char *const latin1[] = {
            "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo",
            "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot",
            "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",
            "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute",
            "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash",
            "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde",
            "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc",
            "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave",
            "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};
        // The code point comes from the position in the list: "nbsp" gets U+00A0, "iexcl" U+00A1,
        // and "yuml", the last of 96, U+00FF. Inserting or dropping a name shifts all that follow
        // it.
        char32_t code = 0xA0;
        for (const char *name : latin1)
            t.insert(QString::fromLatin1(name), code++);
        return t;
    }();
    return table;
}

struct HTMLEscape {
    QLatin1String reference;
    QChar character;
};
const HTMLEscape kHTMLEscapes[] = {
    {QLatin1String("&amp;"), u'&'},  {QLatin1String("&lt;"), u'<'},   {QLatin1String("&gt;"), u'>'},
    {QLatin1String("&quot;"), u'"'}, {QLatin1String("&#39;"), u'\''}, {QLatin1String("&#x27;"), u'\''},
};

// The value of an ASCII digit in the given base, or -1.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = 10 + (u - u'a');
    else if (u >= u'A' && u <= u'F')
        v = 10 + (u - u'A');
    // Letters get 10 to 15 whatever the base, so this test is what rejects "a" in a decimal
    // reference: 10 is not below 10.
    return v < base ? v : -1;
}

void appendCodePoint(QString &out, char32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    out += QString::fromUcs4(&code, 1);
}

} // namespace

QString decodeHTMLCharacterReferences(const QString &text, CharacterReferences which) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        if (which == CharacterReferences::htmlEscapes) {
            const auto found = std::find_if(std::begin(kHTMLEscapes), std::end(kHTMLEscapes), [&](const auto &e) {
                return QStringView(text).sliced(i).startsWith(e.reference);
            });
            if (found != std::end(kHTMLEscapes)) {
                out += found->character;
                i += found->reference.size();
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        // Numeric: "&#" digits or "&#x" hex digits, ";" optional as browsers read it.
        if (i + 1 < n && text.at(i + 1) == u'#') {
            const bool hex = i + 2 < n && (text.at(i + 2) == u'x' || text.at(i + 2) == u'X');
            qsizetype j = i + (hex ? 3 : 2);
            const qsizetype digitsStart = j;
            quint64 value = 0;
            const int base = hex ? 16 : 10;
            while (j < n && digitValue(text.at(j), base) >= 0) {
                // Stops accumulating once the value is past the last code point, so a long run of
                // digits cannot wrap round to a valid one. The loop still consumes the remaining
                // digits.
                if (value <= 0x10FFFF)
                    value = value * base + digitValue(text.at(j), base);
                ++j;
            }
            // Without a digit, as in "&#;" or "&#x;", nothing is decoded and the "&" is copied
            // below.
            if (j > digitsStart) {
                if (j < n && text.at(j) == u';')
                    ++j;
                appendCodePoint(out, value > 0x10FFFF ? 0xFFFFFFFF : char32_t(value));
                i = j;
                continue;
            }
        } else {
            qsizetype j = i + 1;
            // Takes at most 8 ASCII letters or digits, enough for the table, whose longest names
            // have 6. Unlike numbers, names need the ";", so "&copy" alone stays as written.
            while (j < n && j - i <= 8 && text.at(j).unicode() < 128 && text.at(j).isLetterOrNumber())
                ++j;
            if (j < n && j > i + 1 && text.at(j) == u';') {
                const auto found = namedReferences().constFind(text.mid(i + 1, j - i - 1));
                if (found != namedReferences().cend()) {
                    appendCodePoint(out, *found);
                    i = j + 1;
                    continue;
                }
            }
        }
        // Only the "&" is given up here. Scanning resumes at the next character, so in "&&lt;" the
        // second one still decodes.
        out += c;
        ++i;
    }
    return out;
}
