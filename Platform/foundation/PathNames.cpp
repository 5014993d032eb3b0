#include "foundation/PathNames.h"

namespace Platform {

QString deletingPathExtension(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1)
        return path; // no dot in the last component, or only a leading one
    return path.first(dot);
}

} // namespace Platform
