/*
 * Passes Markdown text through a fixed chain of stages, each working on the result of the one
 * before, and wraps the finished body in the page template.
 */
#include "MarkdownRenderer.h"

#include "Frontmatter.h"
#include "HTMLTemplate.h"
#include "HeadingAnchors.h"
#include "LocalMarkdownImages.h"
#include "MarkdownDocument.h"
#include "MarkdownHTMLFormatter.h"
#include "MarkdownWikilinkResolver.h"
#include "ProtectedMath.h"

QString MarkdownRenderer::renderBody(const QString &markdown, const std::optional<QUrl> &sourceURL) {
    const FrontmatterSplit split = splitFrontmatter(markdown);
    // Front matter is already split off, so links in it stay as written. The rewrite yields
    // ordinary Markdown links and so must precede parsing.
    const QString rewritten = rewriteWikilinks(split.body);
    const ProtectedMath math(rewritten);
    const MarkdownDocument document(math.markdown());
    // The same math object supplies the parsed text and restores it here, so its placeholders
    // match.
    const AnchoredHTML anchored = addHeadingAnchors(MarkdownHTMLFormatter::format(document, math));
    const QString body = frontmatterChipsHTML(split.frontmatter) + anchored.tableOfContents + anchored.html;
    return inlineLocalImages(body, sourceURL);
}

QString MarkdownRenderer::render(const QString &markdown, const QString &title, const RenderCustomization &customization,
                                 const std::optional<QUrl> &sourceURL) {
    return HTMLTemplate::build(renderBody(markdown, sourceURL), title, customization);
}

QString MarkdownRenderer::render(const QString &markdown, const QString &title, const RenderCustomization &customization) const {
    return render(markdown, title, customization, std::nullopt);
}
