/*
 * Turns a parsed Markdown tree into HTML bytes in one depth-first pass: entering a node writes its
 * opening tag, or all of it for a leaf, and leaving it writes the closing tag. Text is escaped on
 * its way into a single output array, and mathematics placeholders are put back when a
 * ProtectedMath is given. Table cells rely on state set when their table and row were entered, so
 * nodes must arrive in document order. Images are the exception to the pairing, because their
 * whole subtree is consumed on entry.
 */
#include "MarkdownHTMLFormatter.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// Serves a single walk. It keeps a reference to the output and a pointer to the math, so both must
// outlive it.
class Writer {
public:
    Writer(QByteArray &out, const ProtectedMath *math) : m_out(out), m_math(math) {}

    void walk(const MarkdownDocument &document);

private:
    using Kind = MarkdownNode::Kind;

    void raw(std::string_view text) { m_out.append(text.data(), static_cast<qsizetype>(text.size())); }
    void number(int value) { m_out.append(QByteArray::number(value)); }

    // The five characters escapeHTML replaces, in bytes; everything else is copied in runs.
    void escaped(std::string_view text) {
        // `run` marks the first byte not yet copied: for "a&b" the loop copies "a", appends the
        // replacement and moves `run` to "b", which the final append writes. Going byte by byte
        // cannot split a character, since the bytes of multi-byte UTF-8 characters never equal
        // these ASCII ones.
        const char *run = text.data();
        const char *const end = text.data() + text.size();
        for (const char *p = run; p != end; ++p) {
            const char *replacement;
            switch (*p) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '"': replacement = "&quot;"; break;
            case '\'': replacement = "&#39;"; break;
            default: continue;
            }
            m_out.append(run, p - run);
            m_out.append(replacement);
            run = p + 1;
        }
        m_out.append(run, end - run);
    }

    // A node's own text (code, a destination, raw HTML) with any mathematics placeholder put back.
    std::string_view field(std::string_view text) {
        if (!m_math || !m_math->mayHoldPlaceholder(text))
            return text;
        // The returned view points into m_field, so the next call that restores something
        // invalidates it. Each result has to be written or copied before field is called again.
        m_field = m_math->restored(text);
        return {m_field.constData(), static_cast<size_t>(m_field.size())};
    }
    // Hands writeText the output and the escaper as a callback, so node text does not pass through
    // m_field as the results of field do.
    void text(std::string_view literal) {
        if (m_math)
            m_math->writeText(literal, m_out, [this](std::string_view run) { escaped(run); });
        else
            escaped(literal);
    }

    void enter(MarkdownDocument::Walker &walker, const MarkdownNode &node);
    void leave(const MarkdownNode &node);
    void openCell(const MarkdownNode &cell);

    QByteArray &m_out;
    const ProtectedMath *m_math;
    QByteArray m_field;
    // Tables never nest (cells hold inline content only), so one table's state suffices.
    std::vector<MarkdownNode::Alignment> m_alignments;
    bool m_inHeaderRow = false;
    // Index of the next cell in the current row: reset when a row is entered, advanced by
    // openCell.
    size_t m_column = 0;
};

void Writer::walk(const MarkdownDocument &document) {
    MarkdownDocument::Walker walker(document);
    MarkdownNode node;
    bool entering = false;
    while (walker.next(node, entering)) {
        if (entering)
            enter(walker, node);
        else
            leave(node);
    }
}

// Takes the walker because an image advances it through its own children; the other cases leave
// the walk where it is.
void Writer::enter(MarkdownDocument::Walker &walker, const MarkdownNode &node) {
    switch (node.kind()) {
    case Kind::Document: break;
    case Kind::Heading:
        raw("<h");
        number(node.headingLevel());
        raw(">");
        break;
    case Kind::Paragraph: raw("<p>"); break;
    case Kind::BlockQuote: raw("<blockquote>\n"); break;
    case Kind::CodeBlock: {
        const std::string_view info = node.isFenced() ? node.fenceInfo() : std::string_view();
        if (info.empty()) {
            raw("<pre><code>");
        } else {
            // The whole info string goes in, so a fence opened with "python numbered" gives the
            // class value "language-python numbered".
            raw("<pre><code class=\"language-");
            escaped(field(info));
            raw("\">");
        }
        // The info string is already written here, so this call may overwrite m_field.
        escaped(field(node.literal()));
        raw("</code></pre>\n");
        break;
    }
    case Kind::ThematicBreak: raw("<hr />\n"); break;
    case Kind::HTMLBlock:
    case Kind::HTMLInline: raw(field(node.literal())); break;
    case Kind::List:
        // HTML numbers an ordered list from 1 by default, so only another start, such as 0 or 3,
        // is written. The type is tested first, which keeps the attribute off bullet lists.
        if (node.listType() == MarkdownNode::ListType::Ordered && node.listStart() != 1) {
            raw("<ol start=\"");
            number(node.listStart());
            raw("\">\n");
        } else {
            raw(node.listType() == MarkdownNode::ListType::Ordered ? "<ol>\n" : "<ul>\n");
        }
        break;
    case Kind::Item:
        // The checkbox is written before the item's children, so it stands ahead of the first
        // paragraph's opening tag.
        if (!node.isTaskItem())
            raw("<li>");
        else if (node.isTaskChecked())
            raw("<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> ");
        else
            raw("<li><input type=\"checkbox\" disabled=\"\" /> ");
        break;
    case Kind::Table:
        m_alignments = node.tableAlignments();
        raw("<table>\n");
        break;
    case Kind::TableRow:
        m_inHeaderRow = node.tableRowIsHeader();
        m_column = 0;
        if (m_inHeaderRow) {
            raw("<thead>\n<tr>\n");
        } else {
            // The body opens at the first row that is not a header. With a header and two more
            // rows, the first sees the header before it and opens the body; the second sees an
            // ordinary row and does not.
            const MarkdownNode previous = node.previousSibling();
            if (!previous || previous.tableRowIsHeader())
                raw("<tbody>\n");
            raw("<tr>\n");
        }
        break;
    case Kind::TableCell: openCell(node); break;
    case Kind::Text: text(node.literal()); break;
    case Kind::SoftBreak: raw("\n"); break;
    case Kind::LineBreak: raw("<br />\n"); break;
    case Kind::Code:
        raw("<code>");
        escaped(field(node.literal()));
        raw("</code>");
        break;
    case Kind::Emphasis: raw("<em>"); break;
    case Kind::Strong: raw("<strong>"); break;
    case Kind::Strikethrough: raw("<del>"); break;
    case Kind::Link: {
        const std::string_view destination = field(node.url());
        if (destination.empty()) {
            raw("<a>");
        } else {
            raw("<a href=\"");
            escaped(destination);
            raw("\">");
        }
        break;
    }
    case Kind::Image: {
        raw("<img");
        if (const std::string_view source = node.url(); !source.empty()) {
            raw(" src=\"");
            escaped(field(source));
            raw("\"");
        }
        // The description as plain text, for the page to show where the image cannot load.
        std::string alt;
        MarkdownNode child;
        bool entering = false;
        // Runs until the walker leaves this very image; comparing nodes keeps the exit of an image
        // nested in the description from ending it early. Markup is dropped and text kept, so "a
        // *b* c" becomes "a b c".
        while (walker.next(child, entering) && !(child.raw() == node.raw() && !entering)) {
            if (!entering)
                continue;
            if (child.kind() == Kind::Text || child.kind() == Kind::Code || child.kind() == Kind::HTMLInline) {
                // Copied into `alt` at once, because the next child may overwrite m_field.
                const std::string_view literal = field(child.literal());
                alt.append(literal.data(), literal.size());
            } else if (child.kind() == Kind::SoftBreak || child.kind() == Kind::LineBreak) {
                // A break counts as a space, or the words on either side of it would run together.
                alt += ' ';
            }
        }
        if (!alt.empty()) {
            raw(" alt=\"");
            escaped(alt);
            raw("\"");
        }
        if (const std::string_view title = node.title(); !title.empty()) {
            raw(" title=\"");
            escaped(field(title));
            raw("\"");
        }
        raw(" />");
        // Sets the walk at the image's exit, so it goes on with what follows and no part of the
        // description is written again as body text.
        walker.skipChildren(node);
        break;
    }
    // Adds no tags of its own, but its children are still visited and written.
    case Kind::Other: break;
    }
}

void Writer::openCell(const MarkdownNode &) {
    raw(m_inHeaderRow ? "<th" : "<td");
    // A cell beyond the known columns gets no alignment instead of reading past the end of the
    // vector.
    const auto alignment = m_column < m_alignments.size() ? m_alignments[m_column] : MarkdownNode::Alignment::None;
    switch (alignment) {
    case MarkdownNode::Alignment::Left: raw(" align=\"left\""); break;
    case MarkdownNode::Alignment::Center: raw(" align=\"center\""); break;
    case MarkdownNode::Alignment::Right: raw(" align=\"right\""); break;
    case MarkdownNode::Alignment::None: break;
    }
    raw(">");
    ++m_column;
}

// Leaves are reported only on entry and so need no case here. An image has none either, since
// enter wrote it completely.
void Writer::leave(const MarkdownNode &node) {
    switch (node.kind()) {
    case Kind::Heading:
        raw("</h");
        number(node.headingLevel());
        raw(">\n");
        break;
    case Kind::Paragraph: raw("</p>\n"); break;
    case Kind::BlockQuote: raw("</blockquote>\n"); break;
    case Kind::List: raw(node.listType() == MarkdownNode::ListType::Ordered ? "</ol>\n" : "</ul>\n"); break;
    case Kind::Item: raw("</li>\n"); break;
    case Kind::Table: {
        const MarkdownNode last = node.lastChild();
        // Mirrors the test that opened the body: a table with only a header row never opened one,
        // so there is nothing to close.
        if (last && !last.tableRowIsHeader())
            raw("</tbody>\n");
        raw("</table>\n");
        m_alignments.clear();
        break;
    }
    // The flag still describes this row, because no other row can be entered between its start and
    // its end.
    case Kind::TableRow: raw(m_inHeaderRow ? "</tr>\n</thead>\n" : "</tr>\n"); break;
    case Kind::TableCell: raw(m_inHeaderRow ? "</th>\n" : "</td>\n"); break;
    case Kind::Emphasis: raw("</em>"); break;
    case Kind::Strong: raw("</strong>"); break;
    case Kind::Strikethrough: raw("</del>"); break;
    case Kind::Link: raw("</a>"); break;
    default: break;
    }
}

} // namespace

QByteArray MarkdownHTMLFormatter::formatUtf8(const MarkdownDocument &document) {
    QByteArray out;
    Writer(out, nullptr).walk(document);
    return out;
}

// The bytes are decoded once, after the walk, so characters written in separate pieces are whole
// by then.
QString MarkdownHTMLFormatter::format(const MarkdownDocument &document, const ProtectedMath &math) {
    QByteArray out;
    Writer(out, &math).walk(document);
    return QString::fromUtf8(out);
}

QString MarkdownHTMLFormatter::format(const MarkdownDocument &document) {
    return QString::fromUtf8(formatUtf8(document));
}
