/*
 * Turns wikilinks into Markdown links before parsing, and later turns such a link back into a note
 * file. rewriteWikilinks walks the text through appendLine, which tracks the fence state and hands
 * unfenced lines holding "[[" to rewriteWikilinksInLine; encodedTarget writes the destination. On
 * the way back, target() decodes an href, and resolve() looks in a folder for the names
 * candidateFilenames proposes. The encoding written and the decoding read must be changed
 * together.
 */
#include "MarkdownWikilinkResolver.h"

#include "HeadingAnchors.h"
#include "foundation/PathNames.h"
#include "foundation/PercentDecoding.h"

#include <QDir>
#include <QFileInfo>

// Must stay in lower case: both target() overloads lower-case a link's scheme and compare it with
// this text.
const QString MarkdownWikilinkResolver::scheme = QStringLiteral("corvane-wikilink");

namespace {

bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

bool opensFence(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return line.mid(i).startsWith(QLatin1String("```"));
}

// Characters of a URL host kept as they are. "(", ")" and "&" are encoded too: a bare
// parenthesis would end or break the Markdown link, and "&amp;" would be decoded by the parser.
bool keptInTarget(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '\'': case '*': case '+':
    case ',': case ';': case '=': case ':': case '[': case ']':
        return true;
    default:
        return false;
    }
}

// A fence line is copied as it is and flips the state. inFence belongs to the caller, who starts
// it at false and passes the lines in order.
void appendLine(QString &out, QStringView line, bool &inFence) {
    if (opensFence(line)) {
        inFence = !inFence;
        out.append(line);
    } else if (inFence || !line.contains(QLatin1String("[["))) {
        out.append(line);
    } else {
        out.append(rewriteWikilinksInLine(line.toString()));
    }
}

std::optional<QString> nonEmptyTrimmed(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Inner slashes stay: "/a/b/" gives "a/b". A text of slashes alone gives an empty string, because
// the second loop stops at start.
QString trimmedSlashes(const QString &text) {
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == QLatin1Char('/'))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char('/'))
        --end;
    return text.mid(start, end - start);
}

// The name without its extension: cut at the last "." unless that is its first character.
} // namespace

QString MarkdownWikilinkResolver::encodedTarget(const QString &target) {
    const QByteArray utf8 = target.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (char c : utf8) {
        if (keptInTarget(c)) {
            out.append(QLatin1Char(c));
        } else {
            // char may be signed: without the cast the first byte of "é", 0xC3, would give a
            // negative index. Unsigned, it gives 12 and 3, hence "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0xF]));
        }
    }
    return out;
}

QString rewriteWikilinksInLine(const QString &line) {
    QString out;
    out.reserve(line.size() + 32);
    qsizetype cursor = 0;
    for (;;) {
        const qsizetype open = line.indexOf(QLatin1String("[["), cursor);
        if (open < 0) {
            out.append(QStringView(line).mid(cursor));
            return out;
        }
        out.append(QStringView(line).mid(cursor, open - cursor));
        const qsizetype close = line.indexOf(QLatin1String("]]"), open + 2);
        // An opener without a closer: the rest of the line, brackets included, is kept as written.
        if (close < 0) {
            out.append(QStringView(line).mid(open));
            return out;
        }
        const QString inner = line.mid(open + 2, close - open - 2).trimmed();

        // At most two pieces: "|" cuts, empty leading pieces are skipped, the rest after the
        // first cut is the second piece.
        QString first, second;
        int pieces = 0;
        qsizetype pieceStart = 0;
        // i reaches inner.size() so that the end of the text counts as a cut; a name without "|"
        // is found there. "a|b|c" gives "a" and "b|c", "|a" gives only "a", and "a|" also leaves
        // one piece, so the target serves as its own label.
        for (qsizetype i = 0; i <= inner.size() && pieces == 0; ++i) {
            if (i < inner.size() && inner[i] != QLatin1Char('|'))
                continue;
            const QString piece = inner.mid(pieceStart, i - pieceStart);
            pieceStart = i + 1;
            if (piece.isEmpty())
                continue;
            first = piece;
            pieces = 1;
            if (i < inner.size()) {
                second = inner.mid(i + 1);
                if (!second.isEmpty())
                    pieces = 2;
            }
        }
        const QString target = first.trimmed();
        const QString label = pieces == 2 ? second.trimmed() : target;
        if (!target.isEmpty() && !label.isEmpty()) {
            QString text;
            // The label is plain text, so brackets and backslashes get a backslash to keep them
            // from ending the link text or escaping what follows. A label "\(" becomes "\\\(",
            // which Markdown shows as "\(" again.
            for (qsizetype i = 0; i < label.size(); ++i) {
                const QChar c = label[i];
                // A parenthesis after a backslash (doubled below) would open mathematics: "\\(".
                const bool afterBackslash = i > 0 && label[i - 1] == QLatin1Char('\\');
                if (c == QLatin1Char('\\') || c == QLatin1Char('[') || c == QLatin1Char(']') ||
                    ((c == QLatin1Char('(') || c == QLatin1Char(')')) && afterBackslash))
                    text += QLatin1Char('\\');
                text += c;
            }
            out += QLatin1Char('[') + text + QLatin1String("](") + MarkdownWikilinkResolver::scheme +
                   QLatin1String("://") + MarkdownWikilinkResolver::encodedTarget(target) + QLatin1Char(')');
        } else {
            out.append(QStringView(line).mid(open, close + 2 - open));
        }
        cursor = close + 2;
    }
}

QString rewriteWikilinks(const QString &markdown) {
    // Without "[[" nothing changes, whatever the fences.
    if (!markdown.contains(QLatin1String("[[")))
        return markdown;
    QString out;
    out.reserve(markdown.size() + markdown.size() / 16);
    bool inFence = false;
    const QStringView text(markdown);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        // The last line has no line feed to add back; text ending in "\n" arrives here with an
        // empty line, so line feeds come out exactly as they went in.
        if (end < 0) {
            appendLine(out, text.mid(start), inFence);
            return out;
        }
        appendLine(out, text.mid(start, end - start), inFence);
        out.append(QLatin1Char('\n'));
        start = end + 1;
    }
}

std::optional<QString> MarkdownWikilinkResolver::target(const QString &rawHref) {
    const qsizetype colon = rawHref.indexOf(QLatin1Char(':'));
    if (colon < 0 || rawHref.left(colon).toLower() != scheme)
        return std::nullopt;
    QStringView rest = QStringView(rawHref).mid(colon + 1);
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
        qsizetype authorityEnd = 0;
        while (authorityEnd < rest.size() && rest[authorityEnd] != QLatin1Char('/') && rest[authorityEnd] != QLatin1Char('?') &&
               rest[authorityEnd] != QLatin1Char('#'))
            ++authorityEnd;
        if (authorityEnd > 0)
            return nonEmptyTrimmed(Platform::percentDecoded(rest.left(authorityEnd)));
        rest = rest.mid(authorityEnd);
    }
    // The path: up to a query or fragment.
    qsizetype pathEnd = 0;
    while (pathEnd < rest.size() && rest[pathEnd] != QLatin1Char('?') && rest[pathEnd] != QLatin1Char('#'))
        ++pathEnd;
    const std::optional<QString> path = Platform::percentDecoded(rest.left(pathEnd));
    if (!path)
        return std::nullopt;
    return nonEmptyTrimmed(trimmedSlashes(*path));
}

std::optional<QString> MarkdownWikilinkResolver::target(const std::optional<QUrl> &url) {
    if (!url || !url->isValid() || url->scheme().toLower() != scheme)
        return std::nullopt;
    // QUrl has lower-cased or punycoded a host form; its text is lost.
    if (!url->host().isEmpty())
        return std::nullopt;
    return nonEmptyTrimmed(trimmedSlashes(url->path(QUrl::FullyDecoded)));
}

QStringList MarkdownWikilinkResolver::candidateFilenames(const QString &input) {
    const QString name = input.trimmed();
    if (name.isEmpty())
        return {};
    QStringList candidates;
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".md")) || lower.endsWith(QLatin1String(".markdown"))) {
        candidates << name;
    } else {
        candidates << name + QLatin1String(".md") << name + QLatin1String(".markdown");
    }
    // Slug names come after the names as written, so resolve() tries a file bearing the literal
    // name first.
    const QString slug = slugify(Platform::deletingPathExtension(name));
    if (!slug.isEmpty() && slug != name)
        candidates << slug + QLatin1String(".md") << slug + QLatin1String(".markdown");
    candidates.removeDuplicates();
    return candidates;
}

std::optional<QUrl> MarkdownWikilinkResolver::resolve(const QString &target, const QUrl &folder) {
    QString text = target;
    // Only the last path piece is used: "docs\Plan#Goals" becomes "docs/Plan Goals" and then "Plan
    // Goals". The "#" turns into a space before the split, so the text after it stays in the name.
    text.replace(QLatin1Char('#'), QLatin1Char(' '));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList pieces = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString name = pieces.last().trimmed();
    // A NUL would cut the path short at the system call and could name another file.
    if (name.isEmpty() || name.contains(QChar(0)) || !folder.isLocalFile())
        return std::nullopt;
    const QDir dir(folder.toLocalFile());
    const QStringList candidates = candidateFilenames(name);
    // All candidates are tried with exact spelling before any is compared without case, so an
    // exact slug match wins over a caseless match of the literal name.
    for (const QString &candidate : candidates) {
        const QString path = dir.filePath(candidate);
        if (QFileInfo::exists(path))
            return QUrl::fromLocalFile(path);
    }
    // Names that differ only in letter case, as a case-insensitive volume would find them.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &candidate : candidates) {
        const QString folded = candidate.toCaseFolded();
        for (const QString &entry : entries) {
            // The listing can include a symbolic link whose target is gone; exists() follows it
            // and turns it down. Among entries equal but for case, the first in name order is
            // taken.
            if (entry.toCaseFolded() == folded && QFileInfo::exists(dir.filePath(entry)))
                return QUrl::fromLocalFile(dir.filePath(entry));
        }
    }
    return std::nullopt;
}
