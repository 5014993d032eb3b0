/*
 * Only the last path component counts, so dotted folder names don't match.
 */
#include "MarkdownFileTypes.h"

#include <QFileInfo>

bool MarkdownFileTypes::hasMarkdownExtension(const QString &path) {
    return Platform::MarkdownFileExtensions::matches(QFileInfo(path).fileName());
}
