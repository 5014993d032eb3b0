#pragma once

#include "desktop/SystemBeep.h"

namespace Platform {

// Counts beeps instead of sounding them.
class FakeSystemBeep final : public SystemBeep {
public:
    void beep() override { ++m_count; }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

} // namespace Platform
