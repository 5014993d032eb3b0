/*
 * Compares texts by their NFC forms, so "é" as one code point equals "e" followed by a combining
 * acute accent.
 */
#include "TextEquality.h"

bool canonicallyEqual(const QString &a, const QString &b) {
    // Identical texts skip the normalization.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QStringList &a, const QStringList &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!canonicallyEqual(a[i], b[i]))
            return false;
    }
    return true;
}
