#include "DecodingError.h"

DecodingError::DecodingError(const QString &detail)
    : CorvaneError(QStringLiteral("The data couldn’t be read because it isn’t in the correct format.")),
      m_detail(detail) {}
