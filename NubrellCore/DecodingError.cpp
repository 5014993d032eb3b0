/*
 * Pairs one of two fixed descriptions, wrong format or missing data, with the caller's detail,
 * which is stored beside the description rather than merged into it.
 */
#include "DecodingError.h"

DecodingError::DecodingError(const QString &detail)
    : DecodingError(QStringLiteral("The data couldn’t be read because it isn’t in the correct format."), detail) {}

DecodingError::DecodingError(const QString &description, const QString &detail)
    : CorvaneError(description), m_detail(detail) {}

DecodingError::~DecodingError() = default;

DecodingError DecodingError::missing(const QString &detail) {
    return DecodingError(QStringLiteral("The data couldn’t be read because it is missing."), detail);
}
