/*
 * Hands one fixed user-facing text to the base class.
 */
#include "foundation/CancellationError.h"

CancellationError::CancellationError() : CorvaneError(QStringLiteral("The operation was cancelled.")) {}

CancellationError::~CancellationError() = default;
