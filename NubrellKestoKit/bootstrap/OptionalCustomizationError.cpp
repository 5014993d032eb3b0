/*
 * Gives the error one fixed sentence for the user, whatever its kind.
 */
#include "bootstrap/OptionalCustomizationError.h"

OptionalCustomizationError::OptionalCustomizationError(Kind kind)
    : CorvaneError(QStringLiteral("The selected theme is unavailable.")), m_kind(kind) {}
