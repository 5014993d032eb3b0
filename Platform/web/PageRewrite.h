#pragma once

#include "PageAppearance.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// The loader's edits of a page's text before it is served, made in one pass over the page.
class PageRewrite {
public:
    PageRewrite() = delete;

    // The page as the engine receives it (UTF-8): the page scheme admitted in the head's policy
    // (see admitPageSchemeResources) and, with an appearance, that appearance written in (see
    // applyAppearance).
    static QByteArray forEngine(const QString &html, std::optional<PageAppearance> appearance);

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
