/*
 * Cuts a name at its last dot; positions -1 (none) and 0 (leading) leave it whole.
 */
#include "PathNames.h"

namespace Platform {

QString deletingPathExtension(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return fileName;
    return fileName.first(dot);
}

} // namespace Platform
