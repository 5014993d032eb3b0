#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The workspace's text patterns as linear scanners. Each gives exactly the matches (or the
// replacement) of the regular expression named beside it, run globally left to right with
// QRegularExpression's Unicode properties; the tests hold each scanner against its expression.
// A backtracking engine needs quadratic time for some of them ("[a](a" repeated for the
// Markdown-link pattern, "[[a|" repeated for the wikilink patterns); these never do.
namespace WorkspacePatterns {

struct Match {
    qsizetype start = 0; // the whole match: [start, end)
    qsizetype end = 0;
    qsizetype groupStart = 0; // capture group 1: [groupStart, groupEnd)
    qsizetype groupEnd = 0;
    bool operator==(const Match &) const = default;
};

// `\s` with Unicode properties: Z categories, U+0009–U+000D, U+0085 and U+180E.
bool isSpace(char16_t c);
// The newline set: U+000A–U+000D, U+0085, U+2028, U+2029.
// Inline: the scan tests every character of every note with it.
inline bool isNewline(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// \[\[([^\]|#]+)(?:#[^\]|]+)?(?:\|[^\]]+)?\]\]  (case-insensitive)
QList<Match> wikilinks(QStringView text);
// \[[^\]]+\]\((?!https?://|mailto:|#)([^\s\)]+\.m(?:d|arkdown|down|kd|kdn|dwn)(?:#[^\s\)]*)?)\)
// (case-insensitive)
QList<Match> markdownLinks(QStringView text);
// (?:[^\s"]+|"[^"]*")+
QList<QStringView> queryTokens(QStringView text);

// The excerpt's replacements, in the order the excerpt applies them:
// ```[\s\S]*?``` by " "
QString removeFencedCode(const QString &text);
// !?\[([^\]]*)\]\([^\)]*\) by "\1"
QString replaceInlineLinks(const QString &text);
// \[\[([^\]|]+)(?:\|[^\]]+)?\]\] by "\1"
QString replaceWikilinks(const QString &text);
// [#>*_`~-]+ by " ", then \s+ by " ", in one pass: every run of those characters and white
// space becomes one space.
// With `stopAfter` ≥ 0 it stops once the result has that many characters, and tells through
// `complete` whether it read the whole text.
QString collapseMarkupAndSpaces(const QString &text, qsizetype stopAfter = -1, bool *complete = nullptr);

} // namespace WorkspacePatterns
