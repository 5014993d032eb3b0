#pragma once

#include <memory>

namespace Platform {

// The system's alert sound. The standard one is QApplication::beep() (the X11 bell; silent on
// Wayland); tests hand views a FakeSystemBeep.
class SystemBeep {
public:
    virtual ~SystemBeep() = default;
    virtual void beep() = 0;

    static std::shared_ptr<SystemBeep> standard();
};

} // namespace Platform
