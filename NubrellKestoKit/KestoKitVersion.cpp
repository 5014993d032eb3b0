/*
 * Returns the version compiled in through the CORVANE_VERSION macro, which must be a string
 * literal.
 */
#include "KestoKitVersion.h"

QString kestoKitVersion() { return QStringLiteral(CORVANE_VERSION); }
