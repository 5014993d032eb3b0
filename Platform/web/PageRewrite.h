#pragma once

#include "web/PageAppearance.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// The loader's edits of a page's text before it is served, made in one pass over the page.
class PageRewrite {
public:
    PageRewrite() = delete;

    // What the loader changes besides the policy.
    struct ForEngine {
        std::optional<PageAppearance> appearance;
        // A script element of the page's nonce loading this URL comes right after the head's
        // policy (PageSchemeHandler answers it once the whole page has reached the engine).
        std::optional<QString> holdScript;
        // Gives the URL under which a large inline script of the page's own (one with a nonce)
        // is served instead; none keeps it inline.
        std::function<std::optional<QString>(QStringView scriptText)> externalScript;
    };
    // The page as the engine receives it (UTF-8): the page scheme admitted in the head's policy
    // (see admitPageSchemeResources), the appearance written in (see applyAppearance), and the
    // edits above, in one pass over the page.
    static QByteArray forEngine(const QString &html, const ForEngine &edits);
    // Inline scripts at least this long are served apart when the loader asks for it.
    static constexpr qsizetype kExternalScriptLength = 64 * 1024;

    // Adds the page scheme to img-src, media-src and font-src in the head's policy, wherever
    // they admit file:, so relative resources of the document's folder load. Nothing else of
    // the policy changes.
    static QString admitPageSchemeResources(const QString &html);

    // Turns "@media (prefers-color-scheme: dark)" and "@media(prefers-color-scheme:dark)" inside
    // style elements into "@media all" (dark) or "@media not all" (light), and sets the head's
    // color-scheme meta element to that one scheme, so scroll bars, form controls and the page's
    // scripts follow it too. Text outside style elements (the document's code samples, the page
    // scripts) stays as it is.
    static QString applyAppearance(const QString &html, PageAppearance appearance);
};

} // namespace Platform
