/*
 * Reads a whole resource in one go; qFatal() ends the program when opening fails, so callers need
 * no error path.
 */
#include "foundation/EmbeddedText.h"

#include <QFile>
#include <QtGlobal>

namespace Platform {

QString EmbeddedText::read(const QString &resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("embedded text %s is not part of this build", qPrintable(resourcePath));
    return QString::fromUtf8(file.readAll());
}

} // namespace Platform
