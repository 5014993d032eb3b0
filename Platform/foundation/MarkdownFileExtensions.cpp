/*
 * Keeps the single extension list and tests bare file names against it.
 */
#include "foundation/MarkdownFileExtensions.h"

namespace Platform {

const QStringList &MarkdownFileExtensions::all() {
    static const QStringList extensions{QStringLiteral("md"),  QStringLiteral("markdown"), QStringLiteral("mdown"),
                                        QStringLiteral("mkd"), QStringLiteral("mkdn"),     QStringLiteral("mdwn")};
    return extensions;
}

bool MarkdownFileExtensions::matches(QStringView fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Covers both no dot (-1) and a leading one (0). A folder prefix would defeat the second case,
    // as in "docs/.md".
    if (dot <= 0)
        return false;
    // "a.md.txt" is judged by "txt"; "notes." gives an empty extension, which matches nothing.
    const QStringView extension = fileName.mid(dot + 1);
    for (const QString &known : all()) {
        if (extension.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace Platform
