#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The properties of a document's leading "---" block that the page shows as chips.
class Frontmatter {
public:
    struct Field {
        QString key;        // lower-case, one of frontmatterKeys()
        QStringList values; // in the order written, never empty; a value may be ""
        friend bool operator==(const Field &, const Field &) = default;
    };

    QList<Field> fields;
    friend bool operator==(const Frontmatter &, const Frontmatter &) = default;
};

struct FrontmatterSplit {
    Frontmatter frontmatter;
    QString body;
};

// "type", "status", "tags", "tag", "date", "start_date", "end_date", "belongs_to", "related_to",
// "has", "url", "icon".
const QStringList &frontmatterKeys();

// The front matter and the body after it (with LF line ends); without a block, an empty
// front matter and the text exactly as given.
FrontmatterSplit splitFrontmatter(const QString &text);
// Reads the lines between the two fences.
Frontmatter parseFrontmatter(const QStringList &lines);
// The chip section, "" when no value is shown.
QString frontmatterChipsHTML(const Frontmatter &frontmatter);
QString frontmatterChipHTML(const QString &key, const QString &value);
// The localized label of a key.
QString frontmatterLabel(const QString &key);
