#pragma once

#include "foundation/CorvaneError.h"

// A theme id that is none of the catalogue's.
class OptionalCustomizationError : public CorvaneError {
public:
    enum class Kind { unknownCustomization };

    explicit OptionalCustomizationError(Kind kind = Kind::unknownCustomization);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
