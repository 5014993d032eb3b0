/*
 * Turns file bytes or a plain string into line-feed text plus what is needed to write it back, and
 * turns edited text into bytes again. Both factories work out the ending from the text as given
 * and normalise it to line feeds; encode() later restores that ending and the byte-order mark.
 */
#include "document/DocumentText.h"

#include "foundation/FileReadError.h"
#include "foundation/FileReader.h"
#include "foundation/Utf8.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

DocumentText DocumentText::fromBytes(const QByteArray &bytes, const QString &path) {
    auto text = Platform::decodeUtf8Strict(bytes);
    if (!text)
        throw Platform::FileReadError(Platform::FileReadError::Kind::notUTF8, path);
    // The ending is looked up in the decoded text, not the normalised one, which would report a
    // line feed for every file.
    return DocumentText(withLineFeeds(*text), bytes.startsWith(kByteOrderMark), firstLineEnding(*text));
}

DocumentText DocumentText::read(const QString &path) {
    return fromBytes(Platform::FileReader::readBytes(path, maxFileBytes), path);
}

DocumentText DocumentText::fromText(const QString &text) {
    return DocumentText(withLineFeeds(text), false, firstLineEnding(text));
}

DocumentText::LineEnding DocumentText::firstLineEnding(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n'))
            return LineEnding::lf;
        if (text[i] == QLatin1Char('\r'))
            return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? LineEnding::crlf : LineEnding::cr;
    }
    return LineEnding::lf;
}

QString DocumentText::withLineFeeds(const QString &text) {
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r')) {
            out.append(c);
            continue;
        }
        // A CRLF pair gives one line feed and a lone CR gives another, so "a\r\n\rb" becomes
        // "a\n\nb".
        out.append(QLatin1Char('\n'));
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
    }
    return out;
}

// Expects line feeds only: under the CRLF ending, a CRLF still in the text would come out as CR CR
// LF.
QByteArray DocumentText::encode(const QString &lineFeedText) const {
    QByteArray utf8 = lineFeedText.toUtf8();
    if (m_lineEnding == LineEnding::crlf)
        utf8.replace("\n", "\r\n");
    else if (m_lineEnding == LineEnding::cr)
        utf8.replace('\n', '\r');
    if (m_byteOrderMark)
        utf8.prepend(kByteOrderMark);
    return utf8;
}
