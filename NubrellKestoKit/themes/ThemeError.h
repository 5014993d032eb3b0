#pragma once

#include "foundation/CorvaneError.h"

// A theme's style sheet (or the kit's whole resource bundle) is missing. No text of its own: the
// generic error text is shown.
class ThemeError : public CorvaneError {
public:
    enum class Kind { resourceMissing };

    static ThemeError resourceMissing(const QString &themeRawValue) { return ThemeError(Kind::resourceMissing, themeRawValue); }

    Kind kind() const { return m_kind; }
    // The raw value of the theme whose style sheet was not found.
    const QString &theme() const { return m_theme; }

    friend bool operator==(const ThemeError &a, const ThemeError &b) { return a.m_kind == b.m_kind && a.m_theme == b.m_theme; }

private:
    ThemeError(Kind kind, QString theme);
    Kind m_kind;
    QString m_theme;
};
