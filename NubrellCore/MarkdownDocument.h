#pragma once

#include "MarkdownNode.h"

#include <QString>

#include <memory>

struct cmark_iter;

// A Markdown text parsed into a document tree: CommonMark with the GFM table, strikethrough (one
// or two tildes) and task-list extensions and no others, smart punctuation, source positions.
// Every text parses.
class MarkdownDocument {
public:
    explicit MarkdownDocument(const QString &markdown);
    explicit MarkdownDocument(const QByteArray &utf8Markdown);

    MarkdownNode root() const { return MarkdownNode(m_root.get()); }

    // Registers cmark-gfm's extensions once per process (safe from any thread).
    static void registerExtensions();

    // Depth-first walk over the tree: every container is reported when entered and when left,
    // every leaf once (entering).
    class Walker {
    public:
        explicit Walker(const MarkdownDocument &document);
        ~Walker();
        Walker(const Walker &) = delete;
        Walker &operator=(const Walker &) = delete;

        // The next step; false when the walk is over.
        bool next(MarkdownNode &node, bool &entering);
        // Continues the walk with the exit of this (current, entered) container.
        void skipChildren(MarkdownNode node);

    private:
        cmark_iter *m_iter;
    };

private:
    struct NodeDeleter {
        void operator()(cmark_node *node) const;
    };
    std::unique_ptr<cmark_node, NodeDeleter> m_root;
};
