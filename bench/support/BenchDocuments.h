#pragma once

// Generated documents shared by the PDF benchmarks.
#include "HTMLTemplate.h"
#include "RenderCustomization.h"

#include <QString>

namespace Bench {

// About one A4 page per section: a heading, paragraphs, a code block and a small table.
inline QString paginatedDocument(int sections) {
    QString body;
    const QString sentence = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the reader follows every line of the text. ");
    for (int s = 1; s <= sections; ++s) {
        body += QStringLiteral("<h2>Section %1</h2>\n").arg(s);
        for (int p = 0; p < 2; ++p)
            body += "<p>" + sentence.repeated(4) + "</p>\n";
        body += QStringLiteral("<pre><code class=\"language-cpp\">");
        for (int l = 1; l <= 8; ++l)
            body += QStringLiteral("int value%1 = compute(%1, section); // line %1\n").arg(l);
        body += QStringLiteral("</code></pre>\n<table><thead><tr><th>Key</th><th>Value</th></tr></thead><tbody>");
        for (int r = 1; r <= 5; ++r)
            body += QStringLiteral("<tr><td>key %1</td><td>value of row %1</td></tr>").arg(r);
        body += QStringLiteral("</tbody></table>\n");
    }
    return HTMLTemplate::build(body, QStringLiteral("Benchmark"), RenderCustomization::none());
}

} // namespace Bench
