/*
 * Separates a leading block of properties between --- lines from a Markdown text and renders the
 * known ones as HTML chips. splitFrontmatter() finds the block and hands its lines to
 * parseFrontmatter(), which keeps the fields whose key is in frontmatterKeys();
 * frontmatterChipsHTML() then writes one chip for each non-empty value. The parser reads a few
 * line forms: key and value, a bracketed list, and dash items.
 */
#include "Frontmatter.h"

#include "HTMLTemplate.h"

#include <QHash>

#include <optional>

namespace {

// Space, tab and the other space separators; not line breaks.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QStringView trimmedBlanks(QStringView line) {
    qsizetype start = 0, end = line.size();
    while (start < end && isBlank(line[start]))
        ++start;
    while (end > start && isBlank(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// Removes whole runs of quotes from each end without pairing them: "a" and 'a" both give a, and
// quotes alone give an empty string.
QString unquoted(const QString &text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isQuote(text[start]))
        ++start;
    while (end > start && isQuote(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Trims first, since a quote behind a space would not be found; spaces inside the quotes stay.
QString cleaned(const QString &text) { return unquoted(text.trimmed()); }

} // namespace

// Entries must be lower case, because parseFrontmatter() lowers a key before looking it up.
const QStringList &frontmatterKeys() {
    static const QStringList keys{QStringLiteral("type"),       QStringLiteral("status"),   QStringLiteral("tags"),
                                  QStringLiteral("tag"),        QStringLiteral("date"),     QStringLiteral("start_date"),
                                  QStringLiteral("end_date"),   QStringLiteral("belongs_to"), QStringLiteral("related_to"),
                                  QStringLiteral("has"),        QStringLiteral("url"),      QStringLiteral("icon")};
    return keys;
}

FrontmatterSplit splitFrontmatter(const QString &text) {
    // The result when there is no complete block: the text comes back untouched, line endings
    // included. With a block, the body has LF in place of CRLF.
    FrontmatterSplit none{Frontmatter{}, text};
    if (!text.startsWith(QLatin1String("---")))
        return none;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!normalized.startsWith(QLatin1String("---\n")))
        return none;

    // Lines after the opening one, up to the first blank-trimmed "---".
    QStringList lines;
    // Skips the 4 characters of the opening line. For "---\ntype: note\n---\nHi" the first line
    // runs from 4 to the break at 14, the closing line starts at 15 and the body Hi at 19.
    qsizetype lineStart = 4;
    for (;;) {
        const qsizetype lineEnd = normalized.indexOf(QLatin1Char('\n'), lineStart);
        const QStringView line = QStringView(normalized).mid(lineStart, (lineEnd < 0 ? normalized.size() : lineEnd) - lineStart);
        if (trimmedBlanks(line) == QLatin1String("---")) {
            const QString body = lineEnd < 0 ? QString() : normalized.mid(lineEnd + 1);
            return {parseFrontmatter(lines), body};
        }
        if (lineEnd < 0)
            return none;
        lines.append(line.toString());
        lineStart = lineEnd + 1;
    }
}

Frontmatter parseFrontmatter(const QStringList &lines) {
    Frontmatter result;
    std::optional<QString> key;
    QStringList values;
    // Ends the current field, at the next key and after the last line. Unknown keys and keys
    // without values are dropped, and clearing either way keeps their items out of the next field.
    auto commit = [&] {
        if (key && frontmatterKeys().contains(*key) && !values.isEmpty())
            result.fields.append({*key, values});
        key.reset();
        values.clear();
    };
    for (const QString &line : lines) {
        // Dash items are tested before the colon, so an item such as "- a:b" stays a value.
        if (line.startsWith(QLatin1String("  - "))) {
            values.append(cleaned(line.mid(4)));
        } else if (line.startsWith(QLatin1String("- "))) {
            values.append(cleaned(line.mid(2)));
        } else if (const qsizetype colon = line.indexOf(QLatin1Char(':')); colon >= 0) {
            // Only the first colon separates: "url: a:b" gives the key url and the value a:b. An
            // empty rest adds no value and leaves that to the dash items that follow.
            commit();
            key = line.left(colon).trimmed().toLower();
            const QString rest = line.mid(colon + 1).trimmed();
            if (rest.startsWith(QLatin1Char('[')) && rest.endsWith(QLatin1Char(']')) && rest.size() >= 2) {
                const QStringList pieces = rest.mid(1, rest.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
                for (const QString &piece : pieces) {
                    const QString value = cleaned(piece);
                    // Drops pieces that turn out empty after cleaning: [a, "", b] gives a and b.
                    if (!value.isEmpty())
                        values.append(value);
                }
            } else if (!rest.isEmpty()) {
                values.append(unquoted(rest));
            }
        }
    }
    commit();
    return result;
}

QString frontmatterLabel(const QString &key) {
    // Labels that differ from the general rule below, which would give Start Date or Belongs To.
    static const QHash<QString, QString> fixed{{QStringLiteral("start_date"), QStringLiteral("Start")},
                                               {QStringLiteral("end_date"), QStringLiteral("End")},
                                               {QStringLiteral("belongs_to"), QStringLiteral("Belongs to")},
                                               {QStringLiteral("related_to"), QStringLiteral("Related to")}};
    QString label = fixed.value(key);
    if (label.isEmpty()) {
        // Each "_" a space, each word capitalized.
        QStringList words = QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
        for (QString &word : words) {
            if (!word.isEmpty())
                word = word.left(1).toUpper() + word.mid(1).toLower();
        }
        label = words.join(QLatin1Char(' '));
    }
    return chromeText(label);
}

QString frontmatterChipHTML(const QString &key, const QString &value) {
    // The key belongs_to gives the class corvane-chip-belongs-to. replace() works in place, so it
    // is given a copy and the label lookup still sees the underscores.
    return QStringLiteral("<span class=\"corvane-chip corvane-chip-") + escapeHTML(QString(key).replace(QLatin1Char('_'), QLatin1Char('-'))) +
           QStringLiteral("\"><span class=\"corvane-chip-key\">") + escapeHTML(frontmatterLabel(key)) +
           QStringLiteral("</span><span class=\"corvane-chip-value\">") + escapeHTML(value) + QStringLiteral("</span></span>");
}

QString frontmatterChipsHTML(const Frontmatter &frontmatter) {
    QStringList chips;
    for (const Frontmatter::Field &field : frontmatter.fields) {
        for (const QString &value : field.values) {
            if (!value.isEmpty())
                chips.append(frontmatterChipHTML(field.key, value));
        }
    }
    // Without a chip there is no section at all, rather than a caption over an empty grid.
    if (chips.isEmpty())
        return QString();
    const QString caption = escapeHTML(chromeText(QStringLiteral("Markdown properties")));
    return QStringLiteral("<section class=\"corvane-intelligence corvane-frontmatter\" aria-label=\"") + caption +
           QStringLiteral("\">\n<div class=\"corvane-eyebrow\">") + caption + QStringLiteral("</div>\n<div class=\"corvane-chip-grid\">\n") +
           chips.join(QLatin1Char('\n')) + QStringLiteral("\n</div>\n</section>\n");
}
