/*
 * Cleans, folds, splits and decodes note text, and takes apart file paths, for the rest of the
 * workspace code. The functions keep no state between calls. Search folding has two entrances:
 * normalize() takes a QString, while normalizeUtf8() takes raw bytes, folds ASCII lines itself and
 * sends other lines through decodeUtf8Piece() and normalize(). percentDecoded() also ends in
 * decodeUtf8Piece(), so bad UTF-8 is refused there by the same rule. excerpt() and title() rely on
 * WorkspacePatterns for Markdown patterns and the newline set, and path functions work on the text
 * of the path alone.
 */
#include "WorkspaceText.h"

#include "WorkspacePatterns.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace WorkspaceText {

namespace {

bool isAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QString asciiLower(const QString &text) {
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

// Number of user-perceived characters, counting no further than `cap`.
qsizetype graphemeCount(const QString &text, qsizetype cap, qsizetype *cutAt) {
    *cutAt = text.size();
    if (isAscii(text)) {
        // Every ASCII character is one grapheme, except CR LF; a cleaned excerpt holds neither.
        if (text.size() > cap)
            *cutAt = cap;
        // Stops at cap + 1, which is enough to say "too long": 500 characters with a cap of 180
        // give 181.
        return std::min(text.size(), cap + 1);
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0) {
        ++count;
        // The end of the last grapheme that still fits, so a cut here never splits an emoji
        // sequence or a letter from its accent.
        if (count == cap)
            *cutAt = finder.position();
        if (count > cap)
            return count;
    }
    return count;
}

QString trimSpacesAndTabs(QStringView text) {
    qsizetype start = 0, end = text.size();
    // Separator_Space also covers the no-break space; line breaks are not blank here and stay.
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

bool codePointLess(const QString &a, const QString &b) {
    // QString's operator< compares UTF-16 units, which puts U+E000..U+FFFF after supplementary
    // characters; compare code points instead.
    const QList<uint> ua = a.toUcs4(), ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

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

// Folds case, accents and character width so that different spellings compare equal: "Café"
// decomposes, loses its accent and ends as "cafe".
QString normalize(const QString &text) {
    if (isAscii(text))
        return asciiLower(text);
    // Width first: halfwidth "ｶﾞ" decomposes into a base and a combining mark that the next
    // steps remove; folded after them, the mark would stay.
    QString widened;
    widened.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        const auto tag = QChar::decompositionTag(c);
        // Only width variants are replaced: fullwidth "A" becomes "A", while other compatibility
        // characters such as "①" stay as they are.
        if (tag == QChar::Wide || tag == QChar::Narrow)
            widened.append(QChar::decomposition(c));
        else
            widened.append(QStringView(text).mid(i, units));
        // The loop's own ++i steps over one unit, so only the low half of a surrogate pair is
        // added here.
        i += units - 1;
    }
    const QString decomposed = widened.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            units = 2;
        }
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            stripped.append(QStringView(decomposed).mid(i, units));
        i += units - 1;
    }
    // Composing again matters beyond accents: decomposition also splits Hangul syllables into
    // letters that are not marks, and this joins them.
    return stripped.normalized(QString::NormalizationForm_C).toCaseFolded().toLower();
}

QByteArray normalizeUtf8(QByteArrayView utf8) {
    // Line by line: a line feed is a starter that nothing composes with, so folding each line
    // alone gives the same text, and most lines of most notes take the ASCII path.
    QByteArray out;
    out.reserve(utf8.size());
    qsizetype start = 0;
    const qsizetype n = utf8.size();
    // Runs once more when start equals n, which handles the empty piece after a final line feed.
    // That pass adds no line feed, so the output has as many as the input.
    while (start <= n) {
        qsizetype end = start;
        bool ascii = true;
        while (end < n && utf8[end] != '\n') {
            if (static_cast<unsigned char>(utf8[end]) >= 0x80)
                ascii = false;
            ++end;
        }
        const QByteArrayView line = utf8.sliced(start, end - start);
        if (ascii) {
            const qsizetype at = out.size();
            out.append(line.data(), line.size());
            for (qsizetype i = at; i < out.size(); ++i) {
                if (out[i] >= 'A' && out[i] <= 'Z')
                    out[i] = char(out[i] + ('a' - 'A'));
            }
        } else {
            // A line that is not valid UTF-8 adds no text, but its line feed is still written, so
            // the lines after it keep their numbers.
            out.append(normalize(decodeUtf8Piece(line).value_or(QString())).toUtf8());
        }
        if (end < n)
            out.append('\n');
        start = end + 1;
    }
    return out;
}

QString excerpt(const QString &text, int limit) {
    using namespace WorkspacePatterns;
    // The calls run from the inside out: fenced code goes first, so links inside it are not
    // treated as links, and spaces are collapsed last, after the replacements that can leave extra
    // ones.
    QString cleaned = collapseSpaces(
        replacePunctuationRuns(replaceWikilinks(replaceInlineLinks(removeFencedCode(text)))));
    cleaned = cleaned.trimmed();
    qsizetype cutAt = 0;
    if (graphemeCount(cleaned, limit, &cutAt) <= limit)
        return cleaned;
    // The ellipsis comes on top of the limit: with 180, a text of 181 graphemes keeps up to 180
    // and gains one. Trimming first keeps a space from standing before it.
    return trimSpacesAndTabs(QStringView(cleaned).left(cutAt)) + QChar(0x2026);
}

QString title(const QString &text, const QString &fallback) {
    const QStringView view(text);
    qsizetype start = 0;
    for (int line = 0; line < 80 && start <= view.size(); ++line) {
        qsizetype end = start;
        while (end < view.size() && !WorkspacePatterns::isNewline(view[end].unicode()))
            ++end;
        // On a line already split at the newline set, trimmed() drops exactly spaces and tabs.
        const QStringView trimmed = view.mid(start, end - start).trimmed();
        // Matches level-one headings only, since "## " has no space after its first mark. Indented
        // ones count because the line is already trimmed.
        if (trimmed.startsWith(u"# ")) {
            const QStringView heading = trimmed.mid(2).trimmed();
            if (!heading.isEmpty())
                return heading.toString();
        }
        start = end + 1;
    }
    QString name = fallback;
    // Without a heading in the first 80 lines, "plan-q3" becomes "plan q3".
    return name.replace(u'-', u' ');
}

QStringList tags(const QString &text) {
    // The lookbehind rejects a mark inside a word, so "a#b" holds no tag, and a heading's "# "
    // fails because a space cannot start a tag. "#work/q3-plan" is one tag.
    static const QRegularExpression pattern(QStringLiteral("(?<![\\p{L}\\p{N}_])#([\\p{L}\\p{N}_/-]+)"));
    if (!text.contains(u'#'))
        return {};
    QStringList found;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured(1).toLower());
    // std::unique drops only neighbouring duplicates, so the sort must come first; lowercasing
    // earlier makes "#Plan" and "#plan" one entry.
    std::sort(found.begin(), found.end(), codePointLess);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

QString relativePath(const QString &filePath, const QString &rootPath) {
    // Only the length of rootPath is used, so the caller must pass a root that really is a prefix
    // of filePath. Equal paths give an empty result.
    QStringView rest = QStringView(filePath).mid(rootPath.size());
    while (rest.startsWith(u'/'))
        rest = rest.mid(1);
    while (rest.endsWith(u'/'))
        rest.chop(1);
    return rest.toString();
}

QStringList lines(const QString &text) {
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (WorkspacePatterns::isNewline(text[i].unicode())) {
            out.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The remainder is added even when empty, so an empty text has one line and "a\n" has two.
    out.append(text.mid(start));
    return out;
}

QString deletingPathExtension(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // Without a slash, slash is -1 and the test reads dot <= 0, which covers both ".hidden" and a
    // name without a dot. "notes/plan.v2.md" loses only ".md".
    if (dot <= slash + 1)
        return path; // no dot in the last component, or only a leading one
    return path.left(dot);
}

// With no slash, -1 + 1 starts at 0 and returns the whole path; a trailing slash gives an empty
// name.
QString lastPathComponent(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString deletingLastPathComponent(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString standardizedPath(const QString &path) {
    QString expanded = path;
    if (path == u"~" || path.startsWith(u"~/"))
        expanded = QDir::homePath() + path.mid(1);
    const bool absolute = expanded.startsWith(u'/');
    QStringList parts;
    for (const QString &part : expanded.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        // In an absolute path ".." removes the part before it and is dropped at the root, so
        // "/../a" becomes "/a". A relative path keeps it, and "a/../b" comes back unchanged.
        if (part == u".." && absolute) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    const QString joined = parts.join(u'/');
    return absolute ? u'/' + joined : joined;
}

std::optional<QString> percentDecoded(const QString &text) {
    if (!text.contains(u'%'))
        return text;
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded.append(bytes[i]);
            continue;
        }
        // Both hex digits must be present: "100%" fails as a whole instead of keeping its percent
        // sign.
        if (i + 2 >= bytes.size())
            return std::nullopt;
        const int high = hexValue(bytes[i + 1]), low = hexValue(bytes[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Bytes are collected before decoding because one character can span several escapes:
        // "%C3%A9" is a single "é".
        decoded.append(char(high * 16 + low));
        i += 2;
    }
    return decodeUtf8Piece(decoded);
}

std::optional<QString> decodeUtf8Piece(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end an error instead of saving it for a next call.
    // ConvertInitialBom keeps a leading byte order mark as a character.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode() is lazy; storing its result in a QString runs it, so hasError() means something
    // only afterwards.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace WorkspaceText
