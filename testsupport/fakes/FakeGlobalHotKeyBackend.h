/*
 * Plays the system's side of global hot keys in memory: registering adds an entry to the active
 * list, unregistering takes it out, and press() and lose() call the stored handlers directly. The
 * counters go up before the success flags are read, so failed attempts count too.
 */
#pragma once

#include "desktop/GlobalHotKeyBackend.h"

#include <QList>

namespace Platform {

// Records every call; a test makes installing or registering fail, presses a key, or reports
// the key lost.
class FakeGlobalHotKeyBackend final : public GlobalHotKeyBackend {
public:
    struct Registration {
        std::uint32_t keyCode, modifiers, signature, id;
        HotKeyRef ref;
    };

    bool installSucceeds = true;
    bool registerSucceeds = true;

    bool installHandler(Handler handler) override {
        ++installs;
        if (!installSucceeds)
            return false;
        // Reached only on success, so a failed install leaves an earlier handler in place.
        m_handler = std::move(handler);
        return true;
    }
    std::optional<HotKeyRef> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::uint32_t signature,
                                            std::uint32_t id) override {
        ++registerCalls;
        if (!registerSucceeds)
            return std::nullopt;
        active.append({keyCode, modifiers, signature, id, m_next});
        // References run 1, 2, 3 and are not reused; a failed registration uses none up.
        return m_next++;
    }
    void unregisterHotKey(HotKeyRef ref) override {
        ++unregisterCalls;
        active.removeIf([ref](const Registration &r) { return r.ref == ref; });
    }
    void removeHandler() override {
        ++removals;
        m_handler = nullptr;
    }
    void setLostHandler(std::function<void()> lost) override { m_lost = std::move(lost); }

    void press(std::uint32_t signature, std::uint32_t id) {
        // Does not consult the active list, so a test can also deliver an id that was never
        // registered.
        if (m_handler)
            m_handler(signature, id);
    }
    void lose() {
        // Cleared before the callback, so keys registered again from within it stay listed.
        active.clear();
        if (m_lost)
            m_lost();
    }

    int installs = 0, registerCalls = 0, unregisterCalls = 0, removals = 0;
    QList<Registration> active;

private:
    Handler m_handler;
    std::function<void()> m_lost;
    HotKeyRef m_next = 1;
};

} // namespace Platform
