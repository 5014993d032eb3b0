/*
 * Turns a set cancellation flag into a thrown CancellationError, else does nothing.
 */
#include "CancellationToken.h"

#include "CancellationError.h"

void CancellationToken::checkCancelled() const {
    if (isCancelled())
        throw CancellationError();
}
