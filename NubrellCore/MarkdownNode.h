#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct cmark_node;

// A read-only view of one element of a parsed Markdown document (see MarkdownDocument). It does
// not own the node; it is valid while its document lives. Texts are the parser's UTF-8 bytes.
class MarkdownNode {
public:
    enum class Kind {
        Document,
        BlockQuote,
        List,
        Item,
        CodeBlock,
        HTMLBlock,
        Paragraph,
        Heading,
        ThematicBreak,
        Table,
        TableRow,
        TableCell,
        Text,
        SoftBreak,
        LineBreak,
        Code,
        HTMLInline,
        Emphasis,
        Strong,
        Strikethrough,
        Link,
        Image,
        Other,
    };

    enum class ListType { Bullet, Ordered };
    enum class Alignment { None, Left, Center, Right };

    // 1-based lines and columns of the node's first and last character in the source.
    struct SourceRange {
        int startLine = 0;
        int startColumn = 0;
        int endLine = 0;
        int endColumn = 0;
    };

    MarkdownNode() = default;
    explicit MarkdownNode(cmark_node *node) : m_node(node) {}

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    cmark_node *raw() const { return m_node; }

    Kind kind() const;
    SourceRange sourceRange() const;

    MarkdownNode parent() const;
    MarkdownNode firstChild() const;
    MarkdownNode lastChild() const;
    MarkdownNode nextSibling() const;
    MarkdownNode previousSibling() const;

    // Text, code span, code block, HTML block and inline HTML content.
    std::string_view literal() const;
    // Heading level 1 to 6.
    int headingLevel() const;
    ListType listType() const;
    int listStart() const;
    bool listIsTight() const;
    // The whole info string of a fenced code block ("" for indented code).
    std::string_view fenceInfo() const;
    bool isFenced() const;
    // Link destination or image source, and their title.
    std::string_view url() const;
    std::string_view title() const;
    // List items written with a "[ ]" or "[x]" marker.
    bool isTaskItem() const;
    bool isTaskChecked() const;
    // Per column of a table, in column order.
    std::vector<Alignment> tableAlignments() const;
    bool tableRowIsHeader() const;

    friend bool operator==(const MarkdownNode &a, const MarkdownNode &b) { return a.m_node == b.m_node; }

private:
    cmark_node *m_node = nullptr;
};
