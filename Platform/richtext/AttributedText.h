#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Platform {

// A link of an imported run: a URL when the href parses strictly, else the href as plain text.
// `href` is the text as the page wrote it (entities decoded), never re-encoded by QUrl.
struct AttributedLink {
    enum class Kind { url, text };
    Kind kind = Kind::url;
    QString href;

    friend bool operator==(const AttributedLink &, const AttributedLink &) = default;
};

// One stretch of text with the same character attributes. Sizes are document points.
struct AttributedRun {
    QString text;
    double pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool fixedPitch = false;
    bool strike = false;
    bool underline = false;
    std::optional<AttributedLink> link;

    friend bool operator==(const AttributedRun &, const AttributedRun &) = default;
};

// One paragraph of imported text; headingLevel is 1-6 for h1-h6, else 0.
struct AttributedParagraph {
    int headingLevel = 0;
    QList<AttributedRun> runs;

    friend bool operator==(const AttributedParagraph &, const AttributedParagraph &) = default;
};

} // namespace Platform
