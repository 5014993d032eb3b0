#pragma once

#include "foundation/CorvaneError.h"

// Raised at a suspension point when the operation's cancellation token has been cancelled.
class CancellationError : public CorvaneError {
public:
    CancellationError();
    ~CancellationError() override;
};
