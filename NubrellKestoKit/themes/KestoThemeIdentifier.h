#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// The catalogue of optional page themes, in the order the settings picker lists them.
enum class KestoThemeIdentifier { printClean, focusDark, blogPreview };

namespace KestoTheme {

// printClean, focusDark, blogPreview.
const QList<KestoThemeIdentifier> &allCases();
// "print-clean", "focus-dark", "blog-preview".
QString rawValue(KestoThemeIdentifier theme);
// Exact, case-sensitive match against the three raw values.
std::optional<KestoThemeIdentifier> fromRawValue(const QString &raw);
// "Print Clean", "Focus Dark", "Blog Preview" (English; the picker localizes them).
QString displayName(KestoThemeIdentifier theme);

} // namespace KestoTheme

size_t qHash(KestoThemeIdentifier theme, size_t seed = 0) noexcept;
