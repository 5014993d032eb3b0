#pragma once

#include "PageAppearance.h"

#include <QString>

namespace Platform {

// The loader's two edits of a page's text before it is served.
class PageRewrite {
public:
    PageRewrite() = delete;

    // Adds the page scheme to img-src, media-src and font-src in the head's policy, wherever
    // they admit file:, so relative resources of the document's folder load. Nothing else of
    // the policy changes.
    static QString admitPageSchemeResources(const QString &html);

    // Turns "@media (prefers-color-scheme: dark)" and "@media(prefers-color-scheme:dark)" inside
    // style elements into "@media all" (dark) or "@media not all" (light). Text outside style
    // elements (the document's code samples, the page scripts) stays as it is.
    static QString applyAppearance(const QString &html, PageAppearance appearance);
};

} // namespace Platform
