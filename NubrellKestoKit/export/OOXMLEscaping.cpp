/*
 * Makes text fit for XML by replacing markup characters and dropping what XML 1.0 cannot hold even
 * as a reference. Both public methods share one pass and differ only in whether quotes are
 * replaced.
 */
#include "export/OOXMLEscaping.h"

namespace {

// Tab, line feed and carriage return are the allowed control characters; 0x0B, for instance, is
// refused.
bool isXMLCharacter(char32_t c) {
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false; // a lone surrogate
    return c != 0xFFFE && c != 0xFFFF;
}

QString escaped(const QString &text, bool attribute) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied whole, so a surrogate that reaches the check below is a lone one
        // and is dropped.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // "continue" means the replacement is written; "break" sends the character on to the check
        // below.
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); continue;
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        case '"':
            if (attribute) {
                out += QLatin1String("&quot;");
                continue;
            }
            break;
        case '\'':
            if (attribute) {
                out += QLatin1String("&apos;");
                continue;
            }
            break;
        default:
            break;
        }
        if (isXMLCharacter(c.unicode()))
            out += c;
    }
    return out;
}

} // namespace

QString OOXMLEscaping::escapeText(const QString &text) { return escaped(text, false); }

QString OOXMLEscaping::escapeAttribute(const QString &text) { return escaped(text, true); }
