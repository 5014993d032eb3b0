#include "workspace/WorkspaceText.h"

#include "foundation/PathNames.h"
#include "foundation/Utf8.h"

#include "workspace/WorkspacePatterns.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

#include <unicode/ubrk.h>

namespace WorkspaceText {

namespace {

bool isAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The position after the first `limit` user-perceived characters of `text`, when that position
// lies before `end`; else -1. ICU's grapheme rules keep a flag (a pair of regional indicators)
// whole after an emoji, which Qt 6.4's boundary finder splits. One break iterator per thread,
// since an iterator is not safe to share.
qsizetype graphemeCut(QStringView text, int limit, qsizetype end) {
    struct Iterator {
        UBreakIterator *it = nullptr;
        Iterator() {
            UErrorCode status = U_ZERO_ERROR;
            it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
            if (U_FAILURE(status))
                it = nullptr;
        }
        ~Iterator() {
            if (it)
                ubrk_close(it);
        }
    };
    thread_local Iterator iterator;
    if (!iterator.it)
        return limit < end ? limit : -1; // no ICU data: code units, never past the text
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator.it, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return limit < end ? limit : -1;
    int32_t at = ubrk_first(iterator.it);
    for (int count = 0; count < limit && at != UBRK_DONE; ++count)
        at = ubrk_next(iterator.it);
    return at != UBRK_DONE && at < end ? at : -1;
}

// The position after the first `limit` user-perceived characters, or -1 when the text has no
// more than that. Boundaries are looked for in a growing prefix: a boundary inside a prefix
// depends only on what comes before it and the character after it, so it is a boundary of the
// whole text too.
qsizetype cutAfterCharacters(const QString &text, int limit) {
    if (text.size() <= limit)
        return -1; // never more characters than UTF-16 units
    if (isAscii(text))
        return limit; // one character per unit: a cleaned text holds no CR LF
    for (qsizetype window = std::min(text.size(), qsizetype(limit) * 4 + 16);; window = std::min(text.size(), window * 4)) {
        const bool whole = window == text.size();
        // Inside a prefix the cut must lie before its last character; the whole text may end there.
        const qsizetype cut = graphemeCut(QStringView(text).left(window), limit, whole ? window : window - 1);
        if (cut >= 0)
            return cut < text.size() ? cut : -1;
        if (whole)
            return -1;
    }
}

// The position after the first `limit` characters of a text of which `view` is the start, when
// that boundary lies inside `view`; else -1.
qsizetype cutInside(QStringView view, int limit) {
    if (view.size() <= limit)
        return -1;
    if (isAscii(view))
        return limit;
    return graphemeCut(view, limit, view.size() - 1);
}

QString trimSpacesAndTabs(QStringView text) {
    qsizetype start = 0, end = text.size();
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


} // namespace

namespace {

// The whole folding of a piece of text.
QString foldPiece(QStringView text) {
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
        const auto tag = c >= 0x3000 ? QChar::decompositionTag(c) : QChar::NoDecomposition;
        if (tag == QChar::Wide || tag == QChar::Narrow)
            widened.append(QChar::decomposition(c));
        else
            widened.append(text.mid(i, units));
        i += units - 1;
    }
    QString decomposed = widened.normalized(QString::NormalizationForm_D);
    QChar *write = decomposed.data();
    const QChar *read = decomposed.constData();
    const QChar *end = read + decomposed.size();
    while (read < end) {
        char32_t c = read->unicode();
        int units = 1;
        if (QChar::isHighSurrogate(c) && read + 1 < end && read[1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(read[0], read[1]);
            units = 2;
        }
        if (QChar::category(c) != QChar::Mark_NonSpacing) {
            for (int u = 0; u < units; ++u)
                *write++ = read[u];
        }
        read += units;
    }
    decomposed.truncate(write - decomposed.constData());
    return decomposed.normalized(QString::NormalizationForm_C).toCaseFolded().toLower();
}

void appendLowerAscii(QString &out, QStringView ascii) {
    const qsizetype at = out.size();
    out.append(ascii);
    for (QChar *c = out.data() + at, *end = out.data() + out.size(); c < end; ++c) {
        if (c->unicode() >= u'A' && c->unicode() <= u'Z')
            *c = QChar(c->unicode() + (u'a' - u'A'));
    }
}

void appendLowerAscii(QByteArray &out, QByteArrayView ascii) {
    const qsizetype at = out.size();
    out.append(ascii);
    for (char *c = out.data() + at, *end = out.data() + out.size(); c < end; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = char(*c + ('a' - 'A'));
    }
}

// Non-ASCII stretches of prose are mostly the same few words: remember their folding.
QByteArray foldedUtf8Piece(QByteArrayView piece) {
    thread_local QHash<QByteArray, QByteArray> cache;
    const QByteArray key = QByteArray::fromRawData(piece.data(), piece.size());
    const auto it = cache.constFind(key);
    if (it != cache.cend())
        return it.value();
    QByteArray folded = foldPiece(Platform::decodeUtf8Piece(piece).value_or(QString())).toUtf8();
    if (cache.size() >= 65536)
        cache.clear();
    if (piece.size() <= 64)
        cache.insert(QByteArray(piece.data(), piece.size()), folded);
    return folded;
}

} // namespace

namespace {

unsigned codeUnit(QChar c) { return c.unicode(); }
unsigned codeUnit(char c) { return static_cast<unsigned char>(c); }

// Only the non-ASCII stretches need the whole folding. Cutting the text before an ASCII
// character changes nothing: it is a starter that no canonical composition takes as its second
// part, and every other step works character by character. The ASCII character before a
// stretch goes with it, since marks that follow may belong to it. In UTF-8 every byte of a
// multi-byte sequence is 0x80 or above, so a run of such bytes is a run of whole characters.
template <typename Out, typename View, typename FoldStretch>
Out foldPiecewise(View text, FoldStretch foldStretch) {
    Out out;
    out.reserve(text.size());
    const auto high = [&](qsizetype at) { return codeUnit(text[at]) >= 0x80; };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i;
        while (j < n && !high(j))
            ++j;
        const qsizetype pieceStart = (j < n && j > i) ? j - 1 : j;
        appendLowerAscii(out, text.sliced(i, pieceStart - i));
        if (j >= n)
            break;
        qsizetype k = j;
        while (k < n && high(k))
            ++k;
        out.append(foldStretch(text.sliced(pieceStart, k - pieceStart)));
        i = k;
    }
    return out;
}

} // namespace

QString normalize(const QString &text) { return foldPiecewise<QString>(QStringView(text), foldPiece); }

QByteArray normalizeUtf8(QByteArrayView utf8) { return foldPiecewise<QByteArray>(utf8, foldedUtf8Piece); }

QString excerpt(const QString &text, int limit) {
    using namespace WorkspacePatterns;
    const QString linked = replaceWikilinks(replaceInlineLinks(removeFencedCode(text)));
    // Only the start of the cleaned text is kept: clean a window first, and the whole text only
    // when the cut cannot be placed inside that window.
    bool complete = false;
    const QString head = collapseMarkupAndSpaces(linked, qsizetype(limit) * 4 + 16, &complete);
    if (!complete) {
        QStringView view(head);
        while (view.startsWith(u' '))
            view = view.mid(1);
        const qsizetype cut = cutInside(view, limit);
        if (cut >= 0)
            return trimSpacesAndTabs(view.left(cut)) + QChar(0x2026);
    }
    const QString cleaned = (complete ? head : collapseMarkupAndSpaces(linked)).trimmed();
    const qsizetype cut = cutAfterCharacters(cleaned, limit);
    if (cut < 0)
        return cleaned;
    return trimSpacesAndTabs(QStringView(cleaned).left(cut)) + QChar(0x2026);
}

std::optional<QString> plainExcerpt(QByteArrayView ascii, int limit) {
    // Without "[[", "](" and "```" the link and code replacements change nothing; what is left is the
    // collapse of markup and white space into single spaces, the trim and, in ASCII, a cut after
    // `limit` bytes.
    QString out(std::min(ascii.size(), qsizetype(std::max(limit, 0))), Qt::Uninitialized);
    QChar *const begin = out.data();
    qsizetype written = 0;
    bool inRun = true;        // leading markup and white space are trimmed away
    bool pendingSpace = false; // a run between visible characters, written before the next one
    bool more = false;        // a visible character beyond the first `limit`
    int backticks = 0;
    unsigned char previous = 0;
    for (const char byte : ascii) {
        const auto c = static_cast<unsigned char>(byte);
        // A link needs "](" and a wikilink "[["; a "[" alone changes nothing.
        if (c >= 0x80 || (c == '[' && previous == '[') || (c == '(' && previous == ']'))
            return std::nullopt;
        previous = c;
        backticks = c == '`' ? backticks + 1 : 0;
        if (backticks == 3)
            return std::nullopt;
        if (more)
            continue; // only the checks above are left to make
        const bool collapses = (c >= 0x09 && c <= 0x0D) || c == ' ' || c == '#' || c == '>' || c == '*' || c == '_' ||
                               c == '`' || c == '~' || c == '-';
        if (collapses) {
            pendingSpace = !inRun || pendingSpace;
            inRun = true;
            continue;
        }
        inRun = false;
        for (const char16_t next : {pendingSpace ? u' ' : u'\0', char16_t(c)}) {
            if (next == u'\0')
                continue;
            if (written < limit)
                begin[written++] = QChar(next);
            else
                more = true;
        }
        pendingSpace = false;
    }
    if (more) {
        while (written > 0 && begin[written - 1] == u' ')
            --written;
        out.truncate(written);
        return out + QChar(0x2026);
    }
    out.truncate(written);
    return out;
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
        if (trimmed.startsWith(u"# ")) {
            const QStringView heading = trimmed.mid(2).trimmed();
            if (!heading.isEmpty())
                return heading.toString();
        }
        start = end + 1;
    }
    QString name = fallback;
    return name.replace(u'-', u' ');
}

QStringList tags(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("(?<![\\p{L}\\p{N}_])#([\\p{L}\\p{N}_/-]+)"));
    if (!text.contains(u'#'))
        return {};
    QStringList found;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured(1).toLower());
    std::sort(found.begin(), found.end(), codePointLess);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

QString relativePath(const QString &filePath, const QString &rootPath) {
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
    out.append(text.mid(start));
    return out;
}

QString deletingPathExtension(const QString &path) { return Platform::deletingPathExtension(path); }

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
    // Most link texts are already standard: no "~" first, no "//", "." or ".." component, no
    // "/" last.
    const bool plain = !path.startsWith(u'~') && !path.endsWith(u'/') && !path.contains(QStringView(u"//")) &&
                       !path.contains(QStringView(u"./")) && !path.endsWith(QStringView(u"/.")) &&
                       !path.endsWith(QStringView(u"/..")) && path != u"." && path != u"..";
    if (plain)
        return path;
    QString expanded = path;
    if (path == u"~" || path.startsWith(u"~/"))
        expanded = QDir::homePath() + path.mid(1);
    const bool absolute = expanded.startsWith(u'/');
    QStringList parts;
    for (const QString &part : expanded.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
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


} // namespace WorkspaceText
