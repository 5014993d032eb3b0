/*
 * Builds the fallback error sentence, substituting the type name first and the code second.
 */
#include "KestoErrorDescription.h"

QString kestoGenericErrorDescription(const char *typeName, int code) {
    return QStringLiteral("The operation couldn’t be completed. (NubrellKestoKit.%1 error %2.)")
        .arg(QLatin1String(typeName))
        .arg(code);
}
