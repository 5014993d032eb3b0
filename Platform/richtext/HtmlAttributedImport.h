#pragma once

#include "richtext/AttributedText.h"

#include <QList>
#include <QString>

namespace Platform {

// HTML to paragraphs of attributed runs, through Qt's rich-text import. Loads no resource (no
// file, no data: URL, nothing remote). Scripts, style elements, the heading "#" anchors and the
// table of contents are removed first: Qt's import is super-linear on script text and cannot hide
// display:none chrome. Default font 12 pt; del is struck through; list items start with "• " or
// their number; table cells and lines of preformatted text are paragraphs of their own.
class HtmlAttributedImport {
public:
    HtmlAttributedImport() = delete;

    static QList<AttributedParagraph> import(const QString &html);

    // The HTML as handed to Qt's import, after the removals above.
    static QString withoutChrome(const QString &html);
};

} // namespace Platform
