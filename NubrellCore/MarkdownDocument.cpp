#include "MarkdownDocument.h"

#include "MarkdownExtensions.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <mutex>

void MarkdownDocument::registerExtensions() { MarkdownExtensions::ensureRegistered(); }

MarkdownDocument::MarkdownDocument(const QString &markdown) : MarkdownDocument(markdown.toUtf8()) {}

MarkdownDocument::MarkdownDocument(const QByteArray &utf8Markdown) {
    registerExtensions();
    // cmark-gfm (0.29.0.gfm.13 as well) keeps the extensions' special inline characters ("~", "|") in one table
    // for the whole process, added by a parse and removed when it finishes: two parses at once
    // would drop each other's strikethrough and table cells. Parses therefore take turns.
    static std::mutex parsing;
    const std::lock_guard<std::mutex> lock(parsing);
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_SMART | CMARK_OPT_SOURCEPOS);
    for (const char *name : {"table", "strikethrough", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8Markdown.constData(), static_cast<size_t>(utf8Markdown.size()));
    m_root.reset(cmark_parser_finish(parser));
    cmark_parser_free(parser);
}

void MarkdownDocument::NodeDeleter::operator()(cmark_node *node) const { cmark_node_free(node); }

MarkdownDocument::Walker::Walker(const MarkdownDocument &document) : m_iter(cmark_iter_new(document.m_root.get())) {}

MarkdownDocument::Walker::~Walker() { cmark_iter_free(m_iter); }

bool MarkdownDocument::Walker::next(MarkdownNode &node, bool &entering) {
    const cmark_event_type event = cmark_iter_next(m_iter);
    if (event == CMARK_EVENT_DONE || event == CMARK_EVENT_NONE)
        return false;
    node = MarkdownNode(cmark_iter_get_node(m_iter));
    entering = event == CMARK_EVENT_ENTER;
    return true;
}

void MarkdownDocument::Walker::skipChildren(MarkdownNode node) { cmark_iter_reset(m_iter, node.raw(), CMARK_EVENT_EXIT); }
