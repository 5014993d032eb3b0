#pragma once

#include <QString>
#include <QUrl>

namespace Platform {

// Where a link or navigation of a page leads, as link policies see it: page-scheme URLs are
// mapped back to the files they stand for.
struct PageTarget {
    enum class Kind {
        absent,   // no URL at all
        thisPage, // the page now shown (current generation), with or without a fragment
        file,     // a file URL (fragment and query kept) of a path in the document's folder tree
        other,    // anything else: other schemes, older pages, other views, unparsable text
    };
    Kind kind = Kind::absent;
    QUrl url;    // thisPage: the page URL as given; file: the file URL; other: QUrl of the text
    QString raw; // the text as reported (for wikilinks, whose host form QUrl cannot keep)

    friend bool operator==(const PageTarget &, const PageTarget &) = default;
};

} // namespace Platform
