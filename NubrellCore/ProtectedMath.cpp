/*
 * Takes mathematics out of Markdown text, leaving numbered placeholders, and puts the spans back
 * into later text. The constructor does all the finding: it picks a marker character the text
 * lacks, classifies the lines, and scans each stretch of text lines with a Scanner, filling
 * m_markdown, m_spans and m_texts as it goes. A placeholder is the marker, a decimal index into
 * those two lists, and the marker again. The const methods search UTF-8 bytes for that form, so
 * its writing in the constructor and its reading in placeholderAt must agree.
 */
#include "ProtectedMath.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

struct Line {
    qsizetype start = 0;
    qsizetype end = 0; // before the line feed
};

std::vector<Line> splitLines(const QString &text) {
    std::vector<Line> lines;
    qsizetype start = 0;
    // The "<=" yields a last, possibly empty line: "a\n" gives {0, 1} and {2, 2}, and empty text
    // gives {0, 0}, so the list is never empty.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        lines.push_back({start, end});
        start = end + 1;
    }
    return lines;
}

// Leading columns of white space (a tab counts four).
int indentation(QStringView line) {
    int columns = 0;
    for (QChar c : line) {
        if (c == QLatin1Char(' '))
            ++columns;
        else if (c == QLatin1Char('\t'))
            columns += 4;
        else
            break;
    }
    return columns;
}

// The line without its block-quote markers and white space in front.
QStringView withoutQuotes(QStringView line) {
    qsizetype at = 0;
    while (at < line.size() && (line[at].isSpace() || line[at] == QLatin1Char('>')))
        ++at;
    return line.sliced(at);
}

// markerLength is set only on success and counts the blank after the marker: 2 for "- a", 4 for
// "12. a". The blank is required, so "-a" or "1.5" is no list item. At most nine digits are read;
// a tenth stands where "." or ")" is expected and fails the test.
bool isListItemStart(QStringView rest, qsizetype &markerLength) {
    if (rest.size() >= 2 && (rest[0] == QLatin1Char('-') || rest[0] == QLatin1Char('+') || rest[0] == QLatin1Char('*')) &&
        isBlank(rest[1])) {
        markerLength = 2;
        return true;
    }
    qsizetype digits = 0;
    while (digits < rest.size() && digits < 9 && rest[digits].isDigit())
        ++digits;
    if (digits > 0 && digits + 1 < rest.size() && (rest[digits] == QLatin1Char('.') || rest[digits] == QLatin1Char(')')) &&
        isBlank(rest[digits + 1])) {
        markerLength = digits + 2;
        return true;
    }
    return false;
}

// A fence line (after quotes and one list marker): its character and length, or 0.
int fenceRun(QStringView line, QChar &fenceChar) {
    QStringView rest = withoutQuotes(line);
    qsizetype markerLength = 0;
    if (isListItemStart(rest, markerLength))
        rest = withoutQuotes(rest.sliced(markerLength));
    if (rest.isEmpty() || (rest[0] != QLatin1Char('`') && rest[0] != QLatin1Char('~')))
        return 0;
    int run = 0;
    while (run < rest.size() && rest[run] == rest[0])
        ++run;
    // Backticks with another backtick later on the line are an inline code span, not a fence;
    // tilde fences have no such limit. fenceChar is left alone whenever 0 is returned.
    if (run < 3 || (rest[0] == QLatin1Char('`') && rest.sliced(run).contains(QLatin1Char('`'))))
        return 0;
    fenceChar = rest[0];
    return run;
}

// Which lines may hold mathematics: not blank, not inside (or delimiting) a fenced code block,
// not an indented code block.
std::vector<bool> textLines(const QString &text, const std::vector<Line> &lines) {
    std::vector<bool> isText(lines.size(), false);
    bool inFence = false;
    QChar fenceChar;
    int fenceLength = 0;
    bool previousBlankOrCode = true;
    bool inList = false; // the last text line belongs to a list item (its continuations may be indented)
    for (size_t i = 0; i < lines.size(); ++i) {
        const QStringView line = QStringView(text).sliced(lines[i].start, lines[i].end - lines[i].start);
        QChar c;
        const int run = fenceRun(line, c);
        if (inFence) {
            // Closing takes the same character, at least the opening length and nothing after it:
            // three backticks do not close a fence of four. A run of 0 fails the first test, so
            // sliced(run) is reached only for a real run and stays within the line.
            if (run >= fenceLength && c == fenceChar && withoutQuotes(line).sliced(run).trimmed().isEmpty())
                inFence = false;
            previousBlankOrCode = true;
            continue;
        }
        if (run > 0) {
            inFence = true;
            fenceChar = c;
            fenceLength = run;
            previousBlankOrCode = true;
            continue;
        }
        const QStringView rest = withoutQuotes(line);
        if (rest.isEmpty()) {
            previousBlankOrCode = true;
            continue;
        }
        const int indent = indentation(line);
        // Four columns make code only after a blank line, a fence or other code; after text the
        // line continues the paragraph, and inside a list it belongs to the item.
        if (indent >= 4 && previousBlankOrCode && !inList) {
            previousBlankOrCode = true;
            continue;
        }
        qsizetype markerLength = 0;
        // Blank lines leave inList as it was, so after "- a" and an empty line, "    $x$" is still
        // text of the item. The first text line that starts no item and is indented less than two
        // columns ends the list.
        inList = isListItemStart(rest, markerLength) || (inList && indent >= 2);
        isText[i] = true;
        previousBlankOrCode = false;
    }
    return isText;
}

// Closer searches over one stretch of text lines. A search that found nothing from a position
// finds nothing from any later one the main scan reaches (both step over escapes and code spans
// alike), so each kind is searched to the stretch's end at most once: the scan stays linear.
class Scanner {
public:
    // Keeps only a view: the text has to outlive the scanner, and every position is relative to
    // the start of the stretch.
    explicit Scanner(QStringView text) : s(text) {}

    qsizetype backtickRun(qsizetype at) const {
        qsizetype run = 0;
        while (at + run < s.size() && s[at + run] == QLatin1Char('`'))
            ++run;
        return run;
    }

    // The start of the next run of exactly `length` backticks from `from` (never inside a run), or -1.
    qsizetype closingRun(qsizetype from, qsizetype length) {
        if (!m_runsIndexed)
            indexRuns();
        // Pairs sort by length, then start, so the first one not below {length, from} is the next
        // run of that length if there is one. With runs (1, 0), (1, 5) and (2, 8), asking for
        // length 1 from 3 gives 5, and from 6 lands on (2, 8), hence -1.
        const auto it = std::lower_bound(m_runs.begin(), m_runs.end(), std::pair{length, from});
        return it != m_runs.end() && it->first == length ? it->second : -1;
    }

    // "\\)" or "\\]" closing a span opened before `from`.
    qsizetype backslashCloser(qsizetype from, QChar closing) {
        // Each bracket kind has its own limit, since a missing "\\)" says nothing about "\\]".
        qsizetype &none = closing == QLatin1Char(')') ? m_noParenthesisCloserFrom : m_noBracketCloserFrom;
        if (from >= none)
            return -1;
        for (qsizetype at = from; at + 2 < s.size(); ++at) {
            if (s[at] != QLatin1Char('\\'))
                continue;
            if (s[at + 1] == QLatin1Char('\\') && s[at + 2] == closing)
                return at;
            ++at; // an escaped character, "\\" included
        }
        none = from;
        return -1;
    }

    qsizetype displayCloser(qsizetype from) {
        if (from >= m_noDisplayCloserFrom)
            return -1;
        for (qsizetype at = from; at + 1 < s.size(); ++at) {
            if (s[at] == QLatin1Char('\\'))
                ++at;
            else if (s[at] == QLatin1Char('$') && s[at + 1] == QLatin1Char('$'))
                return at;
        }
        m_noDisplayCloserFrom = from;
        return -1;
    }

    // A closing "$": not escaped, no white space before it, no digit after it; code spans
    // between are skipped.
    qsizetype inlineCloser(qsizetype from) {
        if (from >= m_noInlineCloserFrom)
            return -1;
        for (qsizetype at = from; at < s.size();) {
            const QChar c = s[at];
            if (c == QLatin1Char('\\')) {
                at += 2;
            } else if (c == QLatin1Char('`')) {
                const qsizetype run = backtickRun(at);
                const qsizetype close = closingRun(at + run, run);
                // A run without a partner is passed whole, so its tail is not taken for a shorter
                // run.
                at = close >= 0 ? close + run : at + run;
            } else if (c == QLatin1Char('$')) {
                // These tests keep prices out: in "$5 and $6" the second dollar follows a space
                // and closes nothing, and in "$x$5" a digit follows it. at > from refuses an empty
                // span.
                if (at > from && !s[at - 1].isSpace() && !(at + 1 < s.size() && s[at + 1].isDigit()))
                    return at;
                ++at;
            } else {
                ++at;
            }
        }
        m_noInlineCloserFrom = from;
        return -1;
    }

    QStringView s;

private:
    // Every whole run of backticks as (length, start), sorted: one pass, then each search is a lookup.
    void indexRuns() {
        for (qsizetype at = 0; at < s.size();) {
            if (s[at] != QLatin1Char('`')) {
                ++at;
                continue;
            }
            const qsizetype run = backtickRun(at);
            m_runs.emplace_back(run, at);
            at += run;
        }
        std::sort(m_runs.begin(), m_runs.end());
        m_runsIndexed = true;
    }

    std::vector<std::pair<qsizetype, qsizetype>> m_runs;
    bool m_runsIndexed = false;
    // These four limits hold the position from which a search has already failed; the maximum
    // means none has failed yet.
    qsizetype m_noParenthesisCloserFrom = std::numeric_limits<qsizetype>::max();
    qsizetype m_noBracketCloserFrom = std::numeric_limits<qsizetype>::max();
    qsizetype m_noDisplayCloserFrom = std::numeric_limits<qsizetype>::max();
    qsizetype m_noInlineCloserFrom = std::numeric_limits<qsizetype>::max();
};

// A span's text as the author wrote it: continuation lines inside a block quote lose the
// quote markers of the span's first line (which starts at `lineStart`).
QString spanText(const QString &text, qsizetype lineStart, qsizetype start, qsizetype end) {
    int depth = 0;
    for (qsizetype at = lineStart; at < start; ++at) {
        if (text[at] == QLatin1Char('>'))
            ++depth;
        else if (!text[at].isSpace())
            break;
    }
    const QString span = text.mid(start, end - start);
    if (depth == 0 || !span.contains(QLatin1Char('\n')))
        return span;
    QStringList lines = span.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString &line = lines[i];
        qsizetype at = 0;
        // Removes at most depth markers, each with one space after it, so a further ">" stays as
        // part of the formula. With depth 1, "> b$$" becomes "b$$"; a continuation line lacking a
        // marker keeps its text.
        for (int level = 0; level < depth; ++level) {
            qsizetype next = at;
            while (next < line.size() && (line[next] == QLatin1Char(' ') || line[next] == QLatin1Char('\t')))
                ++next;
            if (next >= line.size() || line[next] != QLatin1Char('>'))
                break;
            at = next + 1;
            if (at < line.size() && line[at] == QLatin1Char(' '))
                ++at;
        }
        line.remove(0, at);
    }
    return lines.join(QLatin1Char('\n'));
}

// Looks through the 6400 code units of the private use area, 0xE000 to 0xF8FF, and returns a null
// character when the text uses them all.
QChar unusedPrivateCharacter(const QString &text) {
    std::vector<bool> used(0xF8FF - 0xE000 + 1, false);
    for (QChar c : text) {
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF)
            used[c.unicode() - 0xE000] = true;
    }
    for (char16_t c = 0xE000; c <= 0xF8FF; ++c) {
        if (!used[c - 0xE000])
            return QChar(c);
    }
    return QChar();
}

} // namespace

ProtectedMath::ProtectedMath(const QString &markdown) {
    const QChar marker = unusedPrivateCharacter(markdown);
    if (marker.isNull()) {
        // No marker is free: the text goes through whole, and the empty m_marker makes restored()
        // return its input unchanged.
        m_markdown = markdown;
        return;
    }
    m_marker = QString(marker).toUtf8();

    const std::vector<Line> lines = splitLines(markdown);
    const std::vector<bool> isText = textLines(markdown, lines);
    qsizetype copied = 0;
    size_t line = 0; // the line holding the span being protected
    // `text` is what the page shows: the span as written, or for "\\(…\\)" and "\\[…\\]" the
    // "\(…\)" and "\[…\]" MathJax reads.
    auto protect = [&](qsizetype start, qsizetype end, bool backslashed) {
        while (line + 1 < lines.size() && lines[line + 1].start <= start)
            ++line;
        m_markdown += QStringView(markdown).sliced(copied, start - copied);
        // m_spans.size() before the push is the index the new span will get; both lists must grow
        // together to keep it valid.
        m_markdown += marker + QString::number(m_spans.size()) + marker;
        const QString written = spanText(markdown, lines[line].start, start, end);
        m_spans.push_back(written.toUtf8());
        // For "\\(x\\)", seven characters, sliced(1, 3) gives "\(x" and right(2) gives "\)", so
        // one backslash goes from each end.
        m_texts.push_back(backslashed ? (written.sliced(1, written.size() - 4) + written.right(2)).toUtf8()
                                      : m_spans.back());
        copied = end;
    };

    // Each run of text lines is scanned as one stretch: spans and code spans never leave it.
    for (size_t first = 0; first < lines.size();) {
        if (!isText[first]) {
            ++first;
            continue;
        }
        size_t last = first;
        while (last + 1 < lines.size() && isText[last + 1])
            ++last;
        const qsizetype offset = lines[first].start;
        Scanner scan(QStringView(markdown).sliced(offset, lines[last].end - offset));
        const QStringView s = scan.s;
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (c == QLatin1Char('\\')) {
                // "\(" and "\[" are CommonMark's escapes; "\\(" shows as the "\(" MathJax reads.
                if (i + 2 < s.size() && s[i + 1] == QLatin1Char('\\') && (s[i + 2] == QLatin1Char('(') || s[i + 2] == QLatin1Char('['))) {
                    const qsizetype close = scan.backslashCloser(i + 3, s[i + 2] == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char(']'));
                    // Greater, not equal: an empty pair is left alone, and -1 fails as well.
                    if (close > i + 3) {
                        protect(offset + i, offset + close + 3, true);
                        i = close + 3;
                        continue;
                    }
                }
                // Passes the escaped character too, so "\$" opens nothing.
                i += 2;
            } else if (c == QLatin1Char('`')) {
                const qsizetype run = scan.backtickRun(i);
                const qsizetype close = scan.closingRun(i + run, run);
                i = close >= 0 ? close + run : i + run;
            } else if (c == QLatin1Char('$') && i + 1 < s.size() && s[i + 1] == QLatin1Char('$')) {
                const qsizetype close = scan.displayCloser(i + 2);
                // Blank content, as in "$$ $$", is not mathematics; both opening dollars are then
                // passed, so the second cannot open an inline span.
                if (close >= 0 && !s.sliced(i + 2, close - i - 2).trimmed().isEmpty()) {
                    protect(offset + i, offset + close + 2, false);
                    i = close + 2;
                } else {
                    i += 2;
                }
            } else if (c == QLatin1Char('$') && i + 1 < s.size() && !s[i + 1].isSpace()) {
                const qsizetype close = scan.inlineCloser(i + 1);
                if (close >= 0) {
                    protect(offset + i, offset + close + 1, false);
                    i = close + 1;
                } else {
                    ++i;
                }
            } else {
                ++i;
            }
        }
        first = last + 1;
    }
    m_markdown += QStringView(markdown).sliced(copied);
}

bool ProtectedMath::mayHoldPlaceholder(std::string_view text) const {
    // An empty marker would be found in any text, hence the first test.
    return !m_marker.isEmpty() && text.find(std::string_view(m_marker.constData(), static_cast<size_t>(m_marker.size()))) != std::string_view::npos;
}

// index and end are written only when true is returned; at must not exceed text.size(), or substr
// throws.
bool ProtectedMath::placeholderAt(std::string_view text, size_t at, size_t &index, size_t &end) const {
    const std::string_view marker(m_marker.constData(), static_cast<size_t>(m_marker.size()));
    if (text.substr(at, marker.size()) != marker)
        return false;
    size_t digits = at + marker.size();
    size_t value = 0;
    // The bound on value ends the loop before a long digit string could overflow: with 3 spans,
    // "999" stops after the first 9, and the index test below refuses it.
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && value <= m_spans.size()) {
        value = value * 10 + static_cast<size_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == at + marker.size() || value >= m_spans.size() || text.substr(digits, marker.size()) != marker)
        return false;
    index = value;
    end = digits + marker.size();
    return true;
}

QByteArray ProtectedMath::restored(std::string_view text) const {
    if (!mayHoldPlaceholder(text))
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    QByteArray out;
    size_t run = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        size_t index = 0;
        size_t end = 0;
        // mayHoldPlaceholder has ensured a marker, so m_marker[0] exists; comparing that byte
        // first spares the full test wherever it differs.
        if (text[at] == m_marker[0] && placeholderAt(text, at, index, end)) {
            out.append(text.data() + run, static_cast<qsizetype>(at - run));
            out.append(m_spans[index]);
            run = end;
            at = end - 1;
        }
    }
    out.append(text.data() + run, static_cast<qsizetype>(text.size() - run));
    return out;
}
