#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// One heading element found in formatted HTML.
struct HeadingEntry {
    int level = 1;
    QString id;
    QString title;          // plain text
    qsizetype position = 0; // of the whole element, in UTF-16 units
    qsizetype length = 0;
    QString innerHTML;
};

// The ids given so far within one page: per base, how many headings asked for it, and every id
// handed out (so a later heading never receives an id already in use).
struct HeadingIDCounts {
    QHash<QString, int> perBase;
    QSet<QString> given;
};

struct AnchoredHTML {
    QString html;
    QString tableOfContents; // "" for fewer than two headings
};

// Gives every "<hN>…</hN>" element (N 1–6, no attributes, lower-case) an id and a "#" link to
// itself, and builds the table of contents.
AnchoredHTML addHeadingAnchors(const QString &html);
// The headings that addHeadingAnchors acts on, in document order, with their ids.
QList<HeadingEntry> findHeadings(const QString &html);
// Tags removed, the five escapes of escapeHTML decoded once, trimmed.
QString headingTitle(const QString &innerHTML);
// Case and diacritics folded (locale-independent), lower-cased; runs of anything but letters,
// marks and digits become one "-", none at either end. May be empty.
QString slugify(const QString &text);
// The slug of the title ("section" when empty); a base used before gets "-2", "-3", …, skipping
// any id already given on this page.
QString headingID(const QString &title, HeadingIDCounts &counts);
QString tableOfContentsHTML(const QList<HeadingEntry> &entries);
