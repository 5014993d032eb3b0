/*
 * Reads the wrapped cmark node through the library's accessors and translates the results into
 * this class's enums, views and values. Nothing is cached per node or changed in the tree. Core
 * node types are known at compile time, while table, strikethrough and task-list nodes are
 * recognized through values that exist only after the extensions are registered. Returned texts
 * point into the node's own memory and are not copied.
 */
#include "MarkdownNode.h"

#include "MarkdownExtensions.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

// Node types the extensions register; their values are set when the extensions register.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace {

// A string_view must not be built from a null pointer, so an absent text becomes an empty one;
// callers cannot tell the two apart.
std::string_view view(const char *text) {
    return text ? std::string_view(text) : std::string_view();
}

// Looked up once and kept for the process. Registration has to come first, or the lookup would
// find nothing and that null would be kept for good.
cmark_syntax_extension *tasklistExtension() {
    static cmark_syntax_extension *const extension = [] {
        MarkdownExtensions::ensureRegistered();
        return cmark_find_syntax_extension("tasklist");
    }();
    return extension;
}

} // namespace

MarkdownNode::Kind MarkdownNode::kind() const {
    const cmark_node_type type = cmark_node_get_type(m_node);
    switch (type) {
    case CMARK_NODE_DOCUMENT: return Kind::Document;
    case CMARK_NODE_BLOCK_QUOTE: return Kind::BlockQuote;
    case CMARK_NODE_LIST: return Kind::List;
    case CMARK_NODE_ITEM: return Kind::Item;
    case CMARK_NODE_CODE_BLOCK: return Kind::CodeBlock;
    case CMARK_NODE_HTML_BLOCK: return Kind::HTMLBlock;
    case CMARK_NODE_PARAGRAPH: return Kind::Paragraph;
    case CMARK_NODE_HEADING: return Kind::Heading;
    case CMARK_NODE_THEMATIC_BREAK: return Kind::ThematicBreak;
    case CMARK_NODE_TEXT: return Kind::Text;
    case CMARK_NODE_SOFTBREAK: return Kind::SoftBreak;
    case CMARK_NODE_LINEBREAK: return Kind::LineBreak;
    case CMARK_NODE_CODE: return Kind::Code;
    case CMARK_NODE_HTML_INLINE: return Kind::HTMLInline;
    case CMARK_NODE_EMPH: return Kind::Emphasis;
    case CMARK_NODE_STRONG: return Kind::Strong;
    case CMARK_NODE_LINK: return Kind::Link;
    case CMARK_NODE_IMAGE: return Kind::Image;
    default: break;
    }
    // The extension types are variables, not constants, so they cannot be case labels above. They
    // hold useful values only after registration, which MarkdownDocument's constructor does before
    // it parses.
    if (type == CMARK_NODE_TABLE)
        return Kind::Table;
    if (type == CMARK_NODE_TABLE_ROW)
        return Kind::TableRow;
    if (type == CMARK_NODE_TABLE_CELL)
        return Kind::TableCell;
    if (type == CMARK_NODE_STRIKETHROUGH)
        return Kind::Strikethrough;
    return Kind::Other;
}

MarkdownNode::SourceRange MarkdownNode::sourceRange() const {
    return {cmark_node_get_start_line(m_node), cmark_node_get_start_column(m_node), cmark_node_get_end_line(m_node),
            cmark_node_get_end_column(m_node)};
}

// At the edge of the tree the library returns null, which becomes a null MarkdownNode. Callers
// test for it, as the formatter does for a table row with no row before it.
MarkdownNode MarkdownNode::parent() const { return MarkdownNode(cmark_node_parent(m_node)); }
MarkdownNode MarkdownNode::firstChild() const { return MarkdownNode(cmark_node_first_child(m_node)); }
MarkdownNode MarkdownNode::lastChild() const { return MarkdownNode(cmark_node_last_child(m_node)); }
MarkdownNode MarkdownNode::nextSibling() const { return MarkdownNode(cmark_node_next(m_node)); }
MarkdownNode MarkdownNode::previousSibling() const { return MarkdownNode(cmark_node_previous(m_node)); }

std::string_view MarkdownNode::literal() const { return view(cmark_node_get_literal(m_node)); }
int MarkdownNode::headingLevel() const { return cmark_node_get_heading_level(m_node); }

// Whatever is not an ordered list reads as Bullet, including a node that is no list at all.
MarkdownNode::ListType MarkdownNode::listType() const {
    return cmark_node_get_list_type(m_node) == CMARK_ORDERED_LIST ? ListType::Ordered : ListType::Bullet;
}

int MarkdownNode::listStart() const { return cmark_node_get_list_start(m_node); }
bool MarkdownNode::listIsTight() const { return cmark_node_get_list_tight(m_node) != 0; }
std::string_view MarkdownNode::fenceInfo() const { return view(cmark_node_get_fence_info(m_node)); }

bool MarkdownNode::isFenced() const {
    // The library reports the fence's details through these pointers; only its return value is
    // used.
    int length = 0, offset = 0;
    char character = 0;
    return cmark_node_get_fenced(m_node, &length, &offset, &character) != 0;
}

std::string_view MarkdownNode::url() const { return view(cmark_node_get_url(m_node)); }
std::string_view MarkdownNode::title() const { return view(cmark_node_get_title(m_node)); }

bool MarkdownNode::isTaskItem() const {
    // The null test matters: a plain item has no extension, so if the lookup had also given null,
    // the comparison alone would call every plain item a task.
    return cmark_node_get_type(m_node) == CMARK_NODE_ITEM && cmark_node_get_syntax_extension(m_node) != nullptr &&
           cmark_node_get_syntax_extension(m_node) == tasklistExtension();
}

bool MarkdownNode::isTaskChecked() const {
    // The item test comes first, so the checked state is asked only of real task items.
    return isTaskItem() && cmark_gfm_extensions_get_tasklist_item_checked(m_node);
}

std::vector<MarkdownNode::Alignment> MarkdownNode::tableAlignments() const {
    std::vector<Alignment> result;
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(m_node);
    const uint8_t *alignments = cmark_gfm_extensions_get_table_alignments(m_node);
    // Without alignments the list stays empty, and the formatter then writes the cells with no
    // align attribute.
    if (!alignments)
        return result;
    result.reserve(columns);
    for (uint16_t i = 0; i < columns; ++i) {
        // The library stores one letter per column, so the delimiter row ":--|:-:|---" gives Left,
        // Center, None; a column without colons falls to the default. An entry is added for each
        // column, which keeps the index equal to the column number.
        switch (alignments[i]) {
        case 'l': result.push_back(Alignment::Left); break;
        case 'c': result.push_back(Alignment::Center); break;
        case 'r': result.push_back(Alignment::Right); break;
        default: result.push_back(Alignment::None);
        }
    }
    return result;
}

bool MarkdownNode::tableRowIsHeader() const { return cmark_gfm_extensions_get_table_row_is_header(m_node) != 0; }
