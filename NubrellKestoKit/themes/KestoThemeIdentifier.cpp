/*
 * Ties each page theme to its raw value and shown name. The lookup by raw value walks the list of
 * themes, so a new enumerator missing from that list would not be found by its raw value, even
 * with both switches extended.
 */
#include "themes/KestoThemeIdentifier.h"

#include <QHash>

namespace KestoTheme {

const QList<KestoThemeIdentifier> &allCases() {
    static const QList<KestoThemeIdentifier> cases{KestoThemeIdentifier::printClean, KestoThemeIdentifier::focusDark,
                                                   KestoThemeIdentifier::blogPreview};
    return cases;
}

QString rawValue(KestoThemeIdentifier theme) {
    switch (theme) {
    case KestoThemeIdentifier::printClean: return QStringLiteral("print-clean");
    case KestoThemeIdentifier::focusDark: return QStringLiteral("focus-dark");
    case KestoThemeIdentifier::blogPreview: return QStringLiteral("blog-preview");
    }
    // Reached only for a value that is none of the enumerators; the result is then a null string.
    return {};
}

std::optional<KestoThemeIdentifier> fromRawValue(const QString &raw) {
    // "focus-dark" differs from the first theme's raw value and matches the second, so the loop
    // ends there.
    for (KestoThemeIdentifier theme : allCases()) {
        if (raw == rawValue(theme))
            return theme;
    }
    return std::nullopt;
}

QString displayName(KestoThemeIdentifier theme) {
    switch (theme) {
    case KestoThemeIdentifier::printClean: return QStringLiteral("Print Clean");
    case KestoThemeIdentifier::focusDark: return QStringLiteral("Focus Dark");
    case KestoThemeIdentifier::blogPreview: return QStringLiteral("Blog Preview");
    }
    return {};
}

} // namespace KestoTheme

size_t qHash(KestoThemeIdentifier theme, size_t seed) noexcept { return ::qHash(static_cast<int>(theme), seed); }
