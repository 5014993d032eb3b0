/*
 * Keeps the theme's raw value apart from the generic error text.
 */
#include "themes/ThemeError.h"

#include "KestoErrorDescription.h"

ThemeError::ThemeError(Kind kind, QString theme)
    : CorvaneError(kestoGenericErrorDescription("ThemeError", static_cast<int>(kind))), m_kind(kind),
      m_theme(std::move(theme)) {}
