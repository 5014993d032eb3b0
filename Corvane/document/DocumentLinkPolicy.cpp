/*
 * Decides what a followed link or a navigation may do, without carrying it out: callers receive an
 * action and, where needed, a URL. decideLinkActivation tests in order for an anchor, a wikilink,
 * a Markdown file and an external address, and the first that applies settles it. Whatever matches
 * none of them does nothing.
 */
#include "document/DocumentLinkPolicy.h"

#include "MarkdownWikilinkResolver.h"
#include "foundation/MarkdownFileExtensions.h"

#include <QDir>
#include <QFileInfo>

using Kind = Platform::PageTarget::Kind;
using Action = DocumentLinkPolicy::Decision::Action;

std::optional<QUrl> DocumentLinkPolicy::markdownFile(const QUrl &url) {
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (path.isEmpty() || !Platform::MarkdownFileExtensions::matches(QFileInfo(path).fileName()))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

bool DocumentLinkPolicy::isExternalScheme(const QString &scheme) {
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https") || lower == QLatin1String("mailto");
}

DocumentLinkPolicy::Decision DocumentLinkPolicy::decideLinkActivation(const Platform::PageTarget &target,
                                                                      const std::optional<QUrl> &documentFolder,
                                                                      bool openExternally) {
    // A link to the page itself without a fragment is not an anchor jump, so it falls through to
    // the later tests.
    if (target.kind == Kind::thisPage && !target.url.fragment().isEmpty())
        return {Action::allow, {}};
    // Wikilinks are recognised from the raw link text, before the mapped URL is looked at. Once
    // recognised they either open a file or beep; they never reach the later tests. Without a
    // document folder there is nothing to resolve against.
    if (const std::optional<QString> wikilink = MarkdownWikilinkResolver::target(target.raw)) {
        if (!documentFolder)
            return {Action::beep, {}};
        const std::optional<QUrl> file = MarkdownWikilinkResolver::resolve(*wikilink, *documentFolder);
        // A folder named like a note is no note.
        if (!file || !QFileInfo(file->toLocalFile()).isFile())
            return {Action::beep, {}};
        return {Action::openLinkedDocument, *file};
    }
    if (target.kind == Kind::file || target.kind == Kind::other) {
        if (const std::optional<QUrl> file = markdownFile(target.url))
            return {Action::openLinkedDocument, *file};
    }
    if (openExternally && target.kind == Kind::other && target.url.isValid() &&
        isExternalScheme(target.url.scheme()))
        return {Action::openExternal, target.url};
    return {Action::nothing, {}};
}

bool DocumentLinkPolicy::decideNavigation(bool linkClicked, const Platform::PageTarget &target) {
    return !linkClicked && target.kind == Kind::thisPage;
}
