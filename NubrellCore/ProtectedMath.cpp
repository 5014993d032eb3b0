/*
 * Swaps the math spans of a Markdown text for placeholders and puts them back into later output.
 * The constructor picks a marker character absent from the text, decides which lines are ordinary
 * text, and scans each run of such lines for \(…\), \[…\], $$…$$ and $…$. A span found goes into
 * m_spans and leaves marker, index, marker in m_markdown. restored() reverses this by index, so it
 * has to be called on the object that made the placeholders.
 */
#include "ProtectedMath.h"

#include <QStringList>
#include <QStringView>

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

struct Line {
    qsizetype start = 0;
    qsizetype end = 0; // before the line feed
};

std::vector<Line> splitLines(const QString &text) {
    std::vector<Line> lines;
    qsizetype start = 0;
    // With <= a text that is empty or ends in a line feed still yields a last, empty line: "a\n"
    // gives {0, 1} and {2, 2}.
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

// On success markerLength covers the marker and the one blank after it: 2 for "- x", 4 for "12.
// x". On failure it is left unchanged.
bool isListItemStart(QStringView rest, qsizetype &markerLength) {
    if (rest.size() >= 2 && (rest[0] == QLatin1Char('-') || rest[0] == QLatin1Char('+') || rest[0] == QLatin1Char('*')) &&
        isBlank(rest[1])) {
        markerLength = 2;
        return true;
    }
    qsizetype digits = 0;
    // Stops at nine digits, so a tenth one stands where "." or ")" is expected and the line is no
    // list item.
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
    // Backticks after the opening run make the line a code span, as in "```x```"; tilde fences
    // have no such limit.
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
            // A closing fence repeats the character at least as often as the opening one and has
            // nothing behind it, so three backticks do not close a fence of four. A run behind a
            // list marker fails too: "- ```" cut by 3 leaves "``".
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
        // Four columns make a code block only after a blank or code line. After text they continue
        // the paragraph, and in a list they belong to the item.
        if (indent >= 4 && previousBlankOrCode && !inList) {
            previousBlankOrCode = true;
            continue;
        }
        qsizetype markerLength = 0;
        // Blank and fenced lines skip this step, so a list outlasts them: after "- a" and a blank
        // line, "    b" is still text. A text line that has no marker and is indented by less than
        // two ends the list.
        inList = isListItemStart(rest, markerLength) || (inList && indent >= 2);
        isText[i] = true;
        previousBlankOrCode = false;
    }
    return isText;
}

// Searches one stretch of text without changing it. Positions count from the start of the stretch,
// and the closer searches give the index where the closing delimiter begins, or -1.
class Scanner {
public:
    explicit Scanner(QStringView text) : s(text) {}

    // Backslashes right before `at` form an escape of the character at `at` when odd in number.
    bool escapedAt(qsizetype at) const {
        qsizetype count = 0;
        while (at - count - 1 >= 0 && s[at - count - 1] == QLatin1Char('\\'))
            ++count;
        return count % 2 == 1;
    }

    qsizetype backtickRun(qsizetype at) const {
        qsizetype run = 0;
        while (at + run < s.size() && s[at + run] == QLatin1Char('`'))
            ++run;
        return run;
    }

    // The start of the next run of exactly `length` backticks from `from`, or -1.
    qsizetype closingRun(qsizetype from, qsizetype length) const {
        for (qsizetype at = from; at < s.size();) {
            if (s[at] != QLatin1Char('`')) {
                ++at;
                continue;
            }
            const qsizetype run = backtickRun(at);
            if (run == length)
                return at;
            // A run of another length is passed as a whole, so two backticks do not close on part
            // of three.
            at += run;
        }
        return -1;
    }

    // "\)" or "\]" closing a span opened before `from`.
    qsizetype backslashCloser(qsizetype from, QChar closing) const {
        for (qsizetype at = from; at + 1 < s.size(); ++at) {
            if (s[at] != QLatin1Char('\\'))
                continue;
            if (s[at + 1] == closing)
                return at;
            // Without this step the second backslash of "\\)" would be read as the start of a
            // closer.
            ++at; // an escaped character, "\\" included
        }
        return -1;
    }

    // The next unescaped "$$". A backslash takes the following character with it, so in "$$a\$$$"
    // the closer is the last pair, at 5. Unlike inlineCloser(), it does not step over code spans.
    qsizetype displayCloser(qsizetype from) const {
        for (qsizetype at = from; at + 1 < s.size(); ++at) {
            if (s[at] == QLatin1Char('\\'))
                ++at;
            else if (s[at] == QLatin1Char('$') && s[at + 1] == QLatin1Char('$'))
                return at;
        }
        return -1;
    }

    // A closing "$": not escaped, no white space before it, no digit after it; code spans
    // between are skipped.
    qsizetype inlineCloser(qsizetype from) const {
        for (qsizetype at = from; at < s.size();) {
            const QChar c = s[at];
            if (c == QLatin1Char('\\')) {
                // May land past the end, which the loop condition catches.
                at += 2;
            } else if (c == QLatin1Char('`')) {
                const qsizetype run = backtickRun(at);
                const qsizetype close = closingRun(at + run, run);
                at = close >= 0 ? close + run : at + run;
            } else if (c == QLatin1Char('$')) {
                // Keeps prices as text: in "$5 and $6" the second dollar follows a space and
                // precedes a digit, so it closes nothing.
                if (at > from && !s[at - 1].isSpace() && !(at + 1 < s.size() && s[at + 1].isDigit()))
                    return at;
                ++at;
            } else {
                ++at;
            }
        }
        return -1;
    }

    QStringView s;
};

// A span's text as the author wrote it: continuation lines inside a block quote lose the
// quote markers of the span's first line.
QString spanText(const QString &text, qsizetype start, qsizetype end) {
    // On the first line lastIndexOf gives -1, which makes the line start 0.
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), start) + 1;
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
        // Removes at most `depth` markers, each with one space after it, so a further ">" stays
        // part of the formula: at depth 1 "> > b" becomes "> b". A line with fewer markers loses
        // just those it has.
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

// Tries the 6400 private-use characters U+E000 to U+F8FF and gives a null character when the text
// holds them all.
QChar unusedPrivateCharacter(const QString &text) {
    for (char16_t c = 0xE000; c <= 0xF8FF; ++c) {
        if (!text.contains(QChar(c)))
            return QChar(c);
    }
    return QChar();
}

} // namespace

ProtectedMath::ProtectedMath(const QString &markdown) {
    const QChar marker = unusedPrivateCharacter(markdown);
    // With no free marker nothing is protected: m_marker stays empty and restored() copies its
    // input unchanged.
    if (marker.isNull()) {
        m_markdown = markdown;
        return;
    }
    // Kept as UTF-8 because placeholders are later looked for in bytes, not in a QString.
    m_marker = QString(marker).toUtf8();

    const std::vector<Line> lines = splitLines(markdown);
    const std::vector<bool> isText = textLines(markdown, lines);
    qsizetype copied = 0;
    // Appends the plain text since the last span, then the placeholder. Calls must come in
    // ascending order without overlap, as `copied` only moves forward. "a $x$ b" calls protect(2,
    // 5), which stores "$x$" as span 0 and leaves " b" for later.
    auto protect = [&](qsizetype start, qsizetype end) {
        m_markdown += QStringView(markdown).sliced(copied, start - copied);
        // The number is taken before the span is pushed, so it equals the span's index.
        m_markdown += marker + QString::number(m_spans.size()) + marker;
        m_spans.push_back(spanText(markdown, start, end).toUtf8());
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
        const Scanner scan(QStringView(markdown).sliced(offset, lines[last].end - offset));
        const QStringView s = scan.s;
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (c == QLatin1Char('\\')) {
                if (i + 1 < s.size() && (s[i + 1] == QLatin1Char('(') || s[i + 1] == QLatin1Char('['))) {
                    const qsizetype close = scan.backslashCloser(i + 2, s[i + 1] == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char(']'));
                    // Rules out both -1 and the empty "\(\)", where close equals i + 2.
                    if (close > i + 2) {
                        protect(offset + i, offset + close + 2);
                        i = close + 2;
                        continue;
                    }
                }
                // Passes the escaped character too, so "\$" and "\`" open nothing.
                i += 2;
            } else if (c == QLatin1Char('`')) {
                const qsizetype run = scan.backtickRun(i);
                const qsizetype close = scan.closingRun(i + run, run);
                // Jumps over a closed code span, leaving its dollars alone; an unclosed run is
                // plain text.
                i = close >= 0 ? close + run : i + run;
            } else if (c == QLatin1Char('$') && i + 1 < s.size() && s[i + 1] == QLatin1Char('$')) {
                const qsizetype close = scan.displayCloser(i + 2);
                // A blank body as in "$$ $$" is not protected; just the opening pair is passed,
                // and the scan goes on behind it.
                if (close >= 0 && !s.sliced(i + 2, close - i - 2).trimmed().isEmpty()) {
                    protect(offset + i, offset + close + 2);
                    i = close + 2;
                } else {
                    i += 2;
                }
            } else if (c == QLatin1Char('$') && i + 1 < s.size() && !s[i + 1].isSpace()) {
                const qsizetype close = scan.inlineCloser(i + 1);
                if (close >= 0) {
                    protect(offset + i, offset + close + 1);
                    i = close + 1;
                } else {
                    // Passes the dollar alone, so what follows can still open a span.
                    ++i;
                }
            } else {
                ++i;
            }
        }
        first = last + 1;
    }
    // The text behind the last span, or the whole Markdown when none was found.
    m_markdown += QStringView(markdown).sliced(copied);
}

bool ProtectedMath::mayHoldPlaceholder(std::string_view text) const {
    // The empty marker is excluded first, since searching for an empty text succeeds at once.
    return !m_marker.isEmpty() && text.find(std::string_view(m_marker.constData(), static_cast<size_t>(m_marker.size()))) != std::string_view::npos;
}

// Expects marker, digits, marker from `at`, which must not exceed text.size() because substr would
// throw. Sets index and end only on success.
bool ProtectedMath::placeholderAt(std::string_view text, size_t at, size_t &index, size_t &end) const {
    const std::string_view marker(m_marker.constData(), static_cast<size_t>(m_marker.size()));
    if (text.substr(at, marker.size()) != marker)
        return false;
    size_t digits = at + marker.size();
    size_t value = 0;
    // The bound on value ends long numbers before they overflow: with 3 spans "12345" stops at 12,
    // which the next test rejects.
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
        // Comparing one byte first spares most positions the full test. The early return above
        // guarantees that the marker is not empty.
        if (text[at] == m_marker[0] && placeholderAt(text, at, index, end)) {
            out.append(text.data() + run, static_cast<qsizetype>(at - run));
            out.append(m_spans[index]);
            run = end;
            // The loop's ++at then lands on `end`. Restored text goes straight to `out` and is not
            // searched again.
            at = end - 1;
        }
    }
    // The rest after the last placeholder, including marker characters that formed no valid one.
    out.append(text.data() + run, static_cast<qsizetype>(text.size() - run));
    return out;
}
