#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {

// A system-wide key registration in the shape of the Carbon hot-key calls the scratchpad's
// manager is written against: one handler for every registered key, keys named by a Mac
// virtual key code and Carbon modifier bits (command 0x100, shift 0x200, option 0x800,
// control 0x1000), each with a signature and an identifier the handler receives.
class GlobalHotKeyBackend {
public:
    using HotKeyRef = std::uint64_t;
    using Handler = std::function<void(std::uint32_t signature, std::uint32_t id)>;

    virtual ~GlobalHotKeyBackend() = default;

    // False when the platform offers no system-wide keys; nothing else then works.
    virtual bool installHandler(Handler handler) = 0;
    virtual std::optional<HotKeyRef> registerHotKey(std::uint32_t macKeyCode, std::uint32_t carbonModifiers,
                                                    std::uint32_t signature, std::uint32_t id) = 0;
    virtual void unregisterHotKey(HotKeyRef ref) = 0;
    virtual void removeHandler() = 0;
    // Called when a registered key was lost after the fact (a keyboard layout change that the
    // key could not follow); the registration is gone then.
    virtual void setLostHandler(std::function<void()> lost) = 0;
    // Called with what the desktop says about a registration, where it says anything: the key it
    // bound, or why none is available. Backends that report nothing keep the default.
    virtual void setReportHandler(std::function<void(const QString &report)> report) { (void)report; }
};

// The desktop portal's global shortcuts where the session bus has a portal that offers them;
// else the X11 key grab when an X11 display is reachable (and not through XWayland, where a grab
// only fires while an X11 window has focus); otherwise a backend whose installHandler fails and
// reports why.
// The description is what a desktop that asks the user shows for the key.
std::shared_ptr<GlobalHotKeyBackend> makeDefaultHotKeyBackend(const QString &description = QString());

} // namespace Platform
