#include "workspace/WorkspacePatterns.h"

namespace WorkspacePatterns {

namespace {

// Finds the first index at or after a query position whose character satisfies a predicate.
// The last answer is kept: while queries do not move backwards, every character is looked at
// once over all queries, which is what keeps the scanners linear.
template <typename Predicate>
class NextFinder {
public:
    NextFinder(QStringView text, Predicate predicate) : m_text(text), m_predicate(predicate) {}

    // The index, or the text's size when there is none.
    qsizetype operator()(qsizetype from) {
        if (m_from >= 0 && from >= m_from && from <= m_found)
            return m_found;
        qsizetype i = from;
        while (i < m_text.size() && !m_predicate(m_text[i].unicode()))
            ++i;
        m_from = from;
        m_found = i;
        return i;
    }

private:
    QStringView m_text;
    Predicate m_predicate;
    qsizetype m_from = -1;
    qsizetype m_found = -1;
};

template <typename Predicate>
NextFinder<Predicate> finder(QStringView text, Predicate predicate) {
    return NextFinder<Predicate>(text, predicate);
}

// Case-insensitive equality with a lower-case ASCII letter of a pattern, as PCRE2 folds it: the
// Kelvin sign is a "k" and the long s an "s".
bool foldsTo(char16_t c, char16_t lower) {
    if (c == lower)
        return true;
    if (lower >= u'a' && lower <= u'z' && c == lower - (u'a' - u'A'))
        return true;
    return (lower == u'k' && c == 0x212A) || (lower == u's' && c == 0x017F);
}

bool hasFoldedPrefix(QStringView text, qsizetype at, QStringView lowerPrefix) {
    if (at + lowerPrefix.size() > text.size())
        return false;
    for (qsizetype i = 0; i < lowerPrefix.size(); ++i) {
        if (!foldsTo(text[at + i].unicode(), lowerPrefix[i].unicode()))
            return false;
    }
    return true;
}

// Whether ".m" + one of the extensions starts at `p` and ends at `runEnd` or before a "#".
bool markdownSuffixAt(QStringView text, qsizetype p, qsizetype runEnd) {
    if (p + 2 > runEnd || text[p] != u'.' || !foldsTo(text[p + 1].unicode(), u'm'))
        return false;
    static constexpr QStringView extensions[] = {u"d", u"arkdown", u"down", u"kd", u"kdn", u"dwn"};
    for (QStringView extension : extensions) {
        const qsizetype after = p + 2 + extension.size();
        if (after > runEnd || !hasFoldedPrefix(text, p + 2, extension))
            continue;
        if (after == runEnd || text[after] == u'#')
            return true;
    }
    return false;
}

} // namespace

bool isSpace(char16_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20)
        return true;
    if (c < 0x85)
        return false;
    if (c == 0x85 || c == 0x180E)
        return true;
    switch (QChar::category(char32_t(c))) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QList<Match> wikilinks(QStringView text) {
    QList<Match> matches;
    const qsizetype n = text.size();
    auto targetEnd = finder(text, [](char16_t c) { return c == u']' || c == u'|' || c == u'#'; });
    auto sectionEnd = finder(text, [](char16_t c) { return c == u']' || c == u'|'; });
    auto labelEnd = finder(text, [](char16_t c) { return c == u']'; });
    qsizetype i = 0;
    while (i + 1 < n) {
        if (text[i] != u'[' || text[i + 1] != u'[') {
            ++i;
            continue;
        }
        // Each run is greedy and ends at a character the next part must start with, so no
        // shorter run can lead to a match: one way through, no backtracking.
        const qsizetype a = targetEnd(i + 2);
        qsizetype pos = a;
        bool ok = a > i + 2 && a < n;
        if (ok && text[pos] == u'#') {
            const qsizetype b = sectionEnd(pos + 1);
            ok = b > pos + 1 && b < n;
            pos = b;
        }
        if (ok && text[pos] == u'|') {
            const qsizetype c = labelEnd(pos + 1);
            ok = c > pos + 1 && c < n;
            pos = c;
        }
        if (ok && pos + 1 < n && text[pos] == u']' && text[pos + 1] == u']') {
            matches.append({i, pos + 2, i + 2, a});
            i = pos + 2;
        } else {
            ++i;
        }
    }
    return matches;
}

QList<Match> markdownLinks(QStringView text) {
    QList<Match> matches;
    const qsizetype n = text.size();
    auto labelEnd = finder(text, [](char16_t c) { return c == u']'; });
    auto runEnd = finder(text, [](char16_t c) { return c == u')' || isSpace(c); });
    // The destination is the whole run from "(" up to white space or ")": the group can hold
    // nothing else and must be followed by ")". Whether the run holds a Markdown suffix at or
    // after a position depends only on the run's end, so the last suffix position of the current
    // run is kept (many "[" starts share one run).
    qsizetype suffixRunEnd = -1, suffixScannedFrom = -1, lastSuffix = -1;
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != u'[') {
            ++i;
            continue;
        }
        const qsizetype j = labelEnd(i + 1);
        if (j >= n)
            break; // no "]" left: nothing further can match
        const qsizetype k = j + 2;
        bool ok = j > i + 1 && k <= n && text[j + 1] == u'(';
        if (ok) {
            ok = !(hasFoldedPrefix(text, k, u"http://") || hasFoldedPrefix(text, k, u"https://") ||
                   hasFoldedPrefix(text, k, u"mailto:") || (k < n && text[k] == u'#'));
        }
        qsizetype e = n;
        if (ok) {
            e = runEnd(k);
            ok = e < n && text[e] == u')';
        }
        if (ok) {
            if (e != suffixRunEnd || k < suffixScannedFrom) {
                lastSuffix = -1;
                for (qsizetype p = k; p < e; ++p) {
                    if (text[p] == u'.' && markdownSuffixAt(text, p, e))
                        lastSuffix = p;
                }
                suffixRunEnd = e;
                suffixScannedFrom = k;
            }
            ok = lastSuffix >= k + 1; // at least one character before the suffix
        }
        if (ok) {
            matches.append({i, e + 1, k, e});
            i = e + 1;
        } else {
            ++i;
        }
    }
    return matches;
}

QList<QStringView> queryTokens(QStringView text) {
    QList<QStringView> tokens;
    const qsizetype n = text.size();
    auto closingQuote = finder(text, [](char16_t c) { return c == u'"'; });
    qsizetype i = 0;
    while (i < n) {
        qsizetype p = i;
        for (;;) {
            if (p >= n)
                break;
            const char16_t c = text[p].unicode();
            if (c == u'"') {
                const qsizetype q = closingQuote(p + 1);
                if (q >= n)
                    break; // a quote never closed belongs to no token
                p = q + 1;
            } else if (!isSpace(c)) {
                while (p < n && text[p] != u'"' && !isSpace(text[p].unicode()))
                    ++p;
            } else {
                break;
            }
        }
        if (p > i) {
            tokens.append(text.mid(i, p - i));
            i = p;
        } else {
            ++i;
        }
    }
    return tokens;
}

QString removeFencedCode(const QString &text) {
    const QStringView fence = u"```";
    qsizetype open = text.indexOf(fence);
    if (open < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (open >= 0) {
        // Shortest match: the next fence after this one; when there is none, no later fence can
        // close either.
        const qsizetype close = text.indexOf(fence, open + 3);
        if (close < 0)
            break;
        out.append(QStringView(text).mid(copied, open - copied));
        out.append(u' ');
        copied = close + 3;
        open = text.indexOf(fence, copied);
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

QString replaceInlineLinks(const QString &text) {
    if (!text.contains(u'['))
        return text;
    const QStringView view(text);
    const qsizetype n = view.size();
    auto labelEnd = finder(view, [](char16_t c) { return c == u']'; });
    auto destinationEnd = finder(view, [](char16_t c) { return c == u')'; });
    QString out;
    out.reserve(n);
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        qsizetype open;
        if (view[i] == u'[')
            open = i;
        else if (view[i] == u'!' && i + 1 < n && view[i + 1] == u'[')
            open = i + 1;
        else {
            ++i;
            continue;
        }
        const qsizetype j = labelEnd(open + 1);
        if (j + 1 < n && view[j + 1] == u'(') {
            const qsizetype m = destinationEnd(j + 2);
            if (m < n) {
                out.append(view.mid(copied, i - copied));
                out.append(view.mid(open + 1, j - open - 1));
                copied = i = m + 1;
                continue;
            }
        }
        ++i;
    }
    if (copied == 0)
        return text;
    out.append(view.mid(copied));
    return out;
}

QString replaceWikilinks(const QString &text) {
    if (!text.contains(QStringView(u"[[")))
        return text;
    const QStringView view(text);
    const qsizetype n = view.size();
    auto targetEnd = finder(view, [](char16_t c) { return c == u']' || c == u'|'; });
    auto labelEnd = finder(view, [](char16_t c) { return c == u']'; });
    QString out;
    out.reserve(n);
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i + 1 < n) {
        if (view[i] != u'[' || view[i + 1] != u'[') {
            ++i;
            continue;
        }
        const qsizetype a = targetEnd(i + 2);
        qsizetype pos = a;
        bool ok = a > i + 2 && a < n;
        if (ok && view[pos] == u'|') {
            const qsizetype c = labelEnd(pos + 1);
            ok = c > pos + 1 && c < n;
            pos = c;
        }
        if (ok && pos + 1 < n && view[pos] == u']' && view[pos + 1] == u']') {
            out.append(view.mid(copied, i - copied));
            out.append(view.mid(i + 2, a - i - 2));
            copied = i = pos + 2;
        } else {
            ++i;
        }
    }
    if (copied == 0)
        return text;
    out.append(view.mid(copied));
    return out;
}

QString collapseMarkupAndSpaces(const QString &text, qsizetype stopAfter, bool *complete) {
    // A run of markup characters becomes a space, which then joins the white space around it:
    // so each maximal run of markup and white space ends up as one space.
    const auto inRun = [](char16_t c) {
        switch (c) {
        case u'#': case u'>': case u'*': case u'_': case u'`': case u'~': case u'-':
            return true;
        default:
            // ASCII inline: this runs once per character of every snippet.
            return c < 0x80 ? ((c >= 0x09 && c <= 0x0D) || c == 0x20) : isSpace(c);
        }
    };
    const qsizetype capacity = stopAfter >= 0 ? std::min(text.size(), stopAfter) : text.size();
    QString out(capacity, Qt::Uninitialized);
    QChar *write = out.data();
    const QChar *const full = write + capacity;
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    while (p < end && write < full) {
        if (inRun(p->unicode())) {
            while (p < end && inRun(p->unicode()))
                ++p;
            *write++ = u' ';
        } else {
            *write++ = *p++;
        }
    }
    out.truncate(write - out.constData());
    if (complete)
        *complete = p == end;
    return out;
}

} // namespace WorkspacePatterns
