#include "MarkdownFileTypes.h"

#include <QFileInfo>

bool MarkdownFileTypes::hasMarkdownExtension(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && extensions.contains(name.sliced(dot + 1).toLower());
}
