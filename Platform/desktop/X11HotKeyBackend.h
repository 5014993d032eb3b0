#pragma once

#include "desktop/GlobalHotKeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <map>

namespace Platform {

// System-wide keys as passive key grabs on every screen's root window over Qt's own xcb
// connection: every keycode whose symbols hold the key, with every combination of the lock
// modifiers (Caps, Num, Scroll) so a lit lock does not swallow the key. Presses arrive through
// Qt's native event filter, which lets them on to Qt (its user time then lets the window that
// opens take the focus). A keyboard mapping change grabs again with the new keycodes.
class X11HotKeyBackend final : public GlobalHotKeyBackend, public QAbstractNativeEventFilter {
public:
    X11HotKeyBackend();
    ~X11HotKeyBackend() override;

    // Usable when Qt runs on xcb with a connection and no Wayland display is set.
    static bool isUsable();

    bool installHandler(Handler handler) override;
    std::optional<HotKeyRef> registerHotKey(std::uint32_t macKeyCode, std::uint32_t carbonModifiers,
                                            std::uint32_t signature, std::uint32_t id) override;
    void unregisterHotKey(HotKeyRef ref) override;
    void removeHandler() override;
    void setLostHandler(std::function<void()> lost) override { m_lost = std::move(lost); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        std::uint32_t macKeyCode;
        std::uint32_t carbonModifiers;
        std::uint32_t signature;
        std::uint32_t id;
        QList<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
        std::uint16_t ignored = 0;
    };
    bool grab(Grab &grab);
    void ungrab(const Grab &grab);
    void regrabAll();

    Handler m_handler;
    std::function<void()> m_lost;
    bool m_filterInstalled = false;
    std::map<HotKeyRef, Grab> m_grabs;
    HotKeyRef m_nextRef = 1;
};

} // namespace Platform
