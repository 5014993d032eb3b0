#pragma once

#include "RenderCustomization.h"

#include <QString>
#include <QUrl>

#include <optional>

// Markdown text to one complete page: front matter chips, table of contents, heading anchors,
// wikilinks, local images inlined (with a file source URL), and the page template.
// Holds no state; never fails; safe to call from several threads at once.
class MarkdownRenderer {
public:
    MarkdownRenderer() = default;

    static QString render(const QString &markdown, const QString &title, const RenderCustomization &customization,
                          const std::optional<QUrl> &sourceURL);
    // The same page with no source URL, so no image is inlined.
    QString render(const QString &markdown, const QString &title, const RenderCustomization &customization) const;

    // Everything before the page template: the chip section, the table of contents and the
    // anchored body, images inlined.
    static QString renderBody(const QString &markdown, const std::optional<QUrl> &sourceURL);
};
