#pragma once

#include "MarkdownDocument.h"
#include "ProtectedMath.h"

#include <QString>

// Writes a Markdown document tree as HTML in the fixed forms the later page stages rely on:
// headings without attributes, every paragraph in <p> (tight lists too), the whole fence info
// string as the code class, raw HTML passed through, everything else escaped like escapeHTML.
class MarkdownHTMLFormatter {
public:
    MarkdownHTMLFormatter() = delete;

    static QString format(const MarkdownDocument &document);
    // The same text as UTF-8 bytes.
    static QByteArray formatUtf8(const MarkdownDocument &document);
    // A document parsed from `math`'s Markdown: its mathematics written back as it was taken.
    static QString format(const MarkdownDocument &document, const ProtectedMath &math);
};
