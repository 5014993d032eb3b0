#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Wikilinks: "[[target]]" or "[[target|label]]" within one line, rewritten before parsing into
// Markdown links to "corvane-wikilink://<percent-encoded target>", and resolved to a note file in
// the document's folder.
class MarkdownWikilinkResolver {
public:
    MarkdownWikilinkResolver() = delete;

    static const QString scheme; // "corvane-wikilink"

    // The target of a link, read from the href text exactly as the page holds it. QUrl cannot
    // carry these links: it lower-cases the host form and rejects escaped spaces in it.
    static std::optional<QString> target(const QString &rawHref);
    // For URLs Qt has already parsed: only the path form can be read; a host form gives nothing.
    static std::optional<QString> target(const std::optional<QUrl> &url);

    // The first existing file named by the target directly in the folder; its case need not match.
    static std::optional<QUrl> resolve(const QString &target, const QUrl &folder);
    static QStringList candidateFilenames(const QString &name);

    // The target as written into the link destination.
    static QString encodedTarget(const QString &target);
};

// Rewrites the wikilinks of every line outside backtick fences.
QString rewriteWikilinks(const QString &markdown);
QString rewriteWikilinksInLine(const QString &line);
