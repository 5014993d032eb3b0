#include "web/ScriptLiteral.h"

namespace Platform {

QString ScriptLiteral::of(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    append(out, text);
    return out;
}

// Surrogates are escaped one by one, so a lone one arrives as it was; U+2028 and U+2029 end a
// line in older JavaScript.
void ScriptLiteral::append(QString &out, QStringView text) {
    out += QLatin1Char('"');
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' && c != 0x2028 && c != 0x2029 && !QChar::isSurrogate(c))
            continue;
        out += text.sliced(from, at - from);
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        default: out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        }
        from = at + 1;
    }
    out += text.sliced(from);
    out += QLatin1Char('"');
}

} // namespace Platform
