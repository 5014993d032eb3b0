/*
 * Turns a set flag into an exception for the caller.
 */
#include "foundation/CancellationToken.h"

#include "foundation/CancellationError.h"

void CancellationToken::checkCancelled() const {
    if (isCancelled())
        throw CancellationError();
}
