#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

// Mathematics kept out of Markdown's reach, so MathJax receives it exactly as written: `$…$` and
// `$$…$$` outside code spans and fenced code are replaced by placeholders before the parse, and
// the formatter writes them back. `\(`, `\)`, `\[` and `\]` stay CommonMark's escapes
// (`array\[0\]` is text); mathematics between backslashes is written as the text MathJax reads,
// `\\(…\\)` and `\\[…\\]`, and such a span is protected whole and shown as `\(…\)`, `\[…\]`.
// An inline `$…$` follows the usual rule: no space just inside either delimiter, and a closing
// `$` not followed by a digit, so "$5 and $10" stays text. A span never crosses a blank line or a
// code block. Every `$` the formatter writes as text outside these spans is set apart in its own
// element, where MathJax never pairs it with another.
class ProtectedMath {
public:
    explicit ProtectedMath(const QString &markdown);

    // The Markdown with every span replaced by its placeholder.
    const QString &markdown() const { return m_markdown; }
    // The spans as written (UTF-8), in the order of their placeholders.
    const std::vector<QByteArray> &spans() const { return m_spans; }
    // The spans as the page's text shows them.
    const std::vector<QByteArray> &texts() const { return m_texts; }

    // The placeholders of `text` (part of a parsed node) put back as the text they stand for.
    QByteArray restored(std::string_view text) const;
    bool mayHoldPlaceholder(std::string_view text) const;

    // Writes a text node's literal as HTML: each placeholder as its span's text, escaped; every other
    // `$` as "<span>$</span>"; the rest escaped by `escape`.
    template <typename Escape>
    void writeText(std::string_view text, QByteArray &out, Escape &&escape) const;

private:
    // The span whose placeholder starts at `at` (which holds the marker), and where it ends.
    bool placeholderAt(std::string_view text, size_t at, size_t &index, size_t &end) const;

    QString m_markdown;
    std::vector<QByteArray> m_spans;
    std::vector<QByteArray> m_texts;
    QByteArray m_marker; // UTF-8 of a private-use character the document does not contain
};

template <typename Escape>
void ProtectedMath::writeText(std::string_view text, QByteArray &out, Escape &&escape) const {
    size_t run = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        size_t index = 0;
        size_t end = 0;
        if (text[at] == '$') {
            escape(text.substr(run, at - run));
            out.append("<span>$</span>");
            run = at + 1;
        } else if (!m_marker.isEmpty() && text[at] == m_marker[0] && placeholderAt(text, at, index, end)) {
            escape(text.substr(run, at - run));
            escape(std::string_view(m_texts[index].constData(), static_cast<size_t>(m_texts[index].size())));
            run = end;
            at = end - 1;
        }
    }
    escape(text.substr(run));
}
