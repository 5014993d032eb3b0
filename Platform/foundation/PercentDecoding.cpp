/*
 * Decodes escapes into bytes first and reads the result as UTF-8 only at the end, because one
 * character may span several escapes: "%C3%A9" becomes the bytes C3 A9, then "é".
 */
#include "foundation/PercentDecoding.h"

#include "foundation/Utf8.h"

#include <QByteArray>

namespace Platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> percentDecoded(QStringView text) {
    if (!text.contains(u'%'))
        return text.toString();
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded.append(bytes[i]);
            continue;
        }
        // Both digits must lie inside the text: in "a%4", i is 1 and the size 3, so decoding
        // fails.
        if (i + 2 >= bytes.size())
            return std::nullopt;
        const int high = hexValue(bytes[i + 1]);
        const int low = hexValue(bytes[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded.append(char(high * 16 + low));
        i += 2;
    }
    return decodeUtf8Piece(decoded);
}

} // namespace Platform
