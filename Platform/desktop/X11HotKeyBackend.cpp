/*
 * Catches system-wide keys by grabbing them on the X root windows, and chooses which hot key
 * backend the application gets. registerHotKey() turns a key and its modifiers into a set of X
 * grabs kept in m_grabs; the native event filter then matches key presses against those entries
 * and calls the handler. installHandler() has to come first, since registration is refused without
 * the filter. When the keyboard layout changes, the filter has every entry grabbed afresh, and
 * entries that can't be are dropped and reported through the lost handler.
 */
#include "desktop/X11HotKeyBackend.h"

#include "desktop/PortalHotKeyBackend.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Platform {

namespace {

// Key symbols (X11/keysymdef.h).
constexpr std::uint32_t kSymM = 0x006d, kSymShiftM = 0x004d;
constexpr std::uint32_t kSymAltL = 0xffe9, kSymAltR = 0xffea, kSymSuperL = 0xffeb, kSymSuperR = 0xffec;
constexpr std::uint32_t kSymNumLock = 0xff7f, kSymScrollLock = 0xff14;

xcb_connection_t *connection() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The keyboard's symbols per keycode, read once per grab.
struct KeyboardMap {
    xcb_keycode_t minKeycode = 0;
    int perKeycode = 0;
    QList<xcb_keysym_t> symbols;

    // The symbols lie in one flat list, perKeycode of them for each keycode. With minKeycode 8 and
    // perKeycode 7, keycode 58 has entries 350 to 356. The keycode must not be below minKeycode;
    // one past the end of the list simply finds nothing.
    bool keycodeHas(xcb_keycode_t keycode, std::initializer_list<std::uint32_t> wanted) const {
        const qsizetype start = qsizetype(keycode - minKeycode) * perKeycode;
        for (int c = 0; c < perKeycode && start + c < symbols.size(); ++c) {
            for (std::uint32_t sym : wanted) {
                if (symbols[start + c] == sym)
                    return true;
            }
        }
        return false;
    }
};

std::optional<KeyboardMap> readKeyboardMap(xcb_connection_t *conn) {
    const xcb_setup_t *setup = xcb_get_setup(conn);
    KeyboardMap map;
    map.minKeycode = setup->min_keycode;
    // The last argument is a count, hence the + 1: keycodes 8 to 255 are 248 keys.
    const auto cookie = xcb_get_keyboard_mapping(conn, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(conn, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    map.perKeycode = reply->keysyms_per_keycode;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int count = xcb_get_keyboard_mapping_keysyms_length(reply);
    // Copied, because the symbols lie inside the reply that is freed next.
    map.symbols = QList<xcb_keysym_t>(syms, syms + count);
    std::free(reply);
    return map;
}

// The modifier bit whose keys carry one of the symbols; 0 when none does.
std::uint16_t modifierHolding(xcb_connection_t *conn, const KeyboardMap &map,
                              std::initializer_list<std::uint32_t> wanted) {
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr);
    if (!reply)
        return 0;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply);
    const int per = reply->keycodes_per_modifier;
    std::uint16_t mask = 0;
    // The reply has eight rows of keycodes, for Shift, Lock, Control and Mod1 to Mod5. The row
    // number is the bit: an Alt key found in row 3 gives 1 << 3 = 8, the Mod1 mask. The first row
    // that matches wins.
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < per; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * per + i];
            // A zero keycode marks an unused slot; looked up, it would give a negative index into
            // the symbols.
            if (keycode && map.keycodeHas(keycode, wanted)) {
                mask = std::uint16_t(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

QList<xcb_window_t> roots(xcb_connection_t *conn) {
    QList<xcb_window_t> out;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(conn)); it.rem; xcb_screen_next(&it))
        out.append(it.data->root);
    return out;
}

// Every subset of the mask's bits, the empty one included.
QList<std::uint16_t> subsets(std::uint16_t mask) {
    QList<std::uint16_t> out;
    std::uint16_t subset = 0;
    do {
        out.append(subset);
        // Subtracting the mask and masking again steps to the next subset. For mask 0x12 the list
        // becomes 0, 0x02, 0x10, 0x12, and the next step returns to 0 and ends the loop. A zero
        // mask yields just the empty subset.
        subset = std::uint16_t((subset - mask) & mask);
    } while (subset != 0);
    return out;
}

// No system-wide keys; installing the handler fails and reports why.
class UnavailableHotKeyBackend final : public GlobalHotKeyBackend {
public:
    explicit UnavailableHotKeyBackend(QString reason) : m_reason(std::move(reason)) {}
    bool installHandler(Handler) override {
        // The report handler must be set before this call, or the reason goes unreported.
        if (m_report)
            m_report(m_reason);
        return false;
    }
    std::optional<HotKeyRef> registerHotKey(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override {
        return std::nullopt;
    }
    void unregisterHotKey(HotKeyRef) override {}
    void removeHandler() override {}
    void setLostHandler(std::function<void()>) override {}
    void setReportHandler(std::function<void(const QString &)> report) override { m_report = std::move(report); }

private:
    QString m_reason;
    std::function<void(const QString &)> m_report;
};

} // namespace

std::shared_ptr<GlobalHotKeyBackend> makeDefaultHotKeyBackend(const QString &description) {
    // The portal is asked first, even in an X11 session; direct grabs are used only when it offers
    // nothing.
    if (const QDBusConnection bus = QDBusConnection::sessionBus(); PortalHotKeyBackend::isOffered(bus))
        return std::make_shared<PortalHotKeyBackend>(bus, description);
    if (X11HotKeyBackend::isUsable())
        return std::make_shared<X11HotKeyBackend>();
    return std::make_shared<UnavailableHotKeyBackend>(
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
            ? QCoreApplication::translate("GlobalHotKeyBackend",
                                          "This desktop offers no global shortcuts to applications under Wayland.")
            : QCoreApplication::translate("GlobalHotKeyBackend",
                                          "Neither the desktop nor an X11 display offers global shortcuts."));
}

X11HotKeyBackend::X11HotKeyBackend() = default;

X11HotKeyBackend::~X11HotKeyBackend() {
    for (const auto &[ref, grab] : m_grabs)
        ungrab(grab);
    m_grabs.clear();
    removeHandler();
}

bool X11HotKeyBackend::isUsable() {
    // An X server running inside a Wayland session does not see keys typed into native Wayland
    // windows, so a grab there would not be system-wide.
    return QGuiApplication::platformName() == QLatin1String("xcb") && connection() &&
           !qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

bool X11HotKeyBackend::installHandler(Handler handler) {
    if (!isUsable())
        return false;
    m_handler = std::move(handler);
    // A second call replaces the handler but does not install the filter again.
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return true;
}

void X11HotKeyBackend::removeHandler() {
    // The application object may already be gone when this runs from the destructor during
    // shutdown. Existing grabs stay in m_grabs; releasing them is left to unregisterHotKey() and
    // the destructor.
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    m_filterInstalled = false;
    m_handler = nullptr;
}

std::optional<GlobalHotKeyBackend::HotKeyRef> X11HotKeyBackend::registerHotKey(std::uint32_t macKeyCode,
                                                                                std::uint32_t carbonModifiers,
                                                                                std::uint32_t signature,
                                                                                std::uint32_t id) {
    // The M key is the only one the application registers.
    if (macKeyCode != 46 || !m_filterInstalled)
        return std::nullopt;
    // The empty fields are filled in by grab(), and ungrab() later relies on them to release
    // exactly what was taken.
    Grab entry{macKeyCode, carbonModifiers, signature, id, {}, 0, 0};
    if (!grab(entry))
        return std::nullopt;
    const HotKeyRef ref = m_nextRef++;
    m_grabs.emplace(ref, entry);
    return ref;
}

void X11HotKeyBackend::unregisterHotKey(HotKeyRef ref) {
    const auto it = m_grabs.find(ref);
    if (it == m_grabs.end())
        return;
    ungrab(it->second);
    m_grabs.erase(it);
}

// Works out keycodes and modifiers from the current keyboard map, stores them in the entry, then
// grabs every combination on every screen. It is all or nothing: on failure no grab made here
// remains.
bool X11HotKeyBackend::grab(Grab &entry) {
    xcb_connection_t *conn = connection();
    if (!conn)
        return false;
    const std::optional<KeyboardMap> map = readKeyboardMap(conn);
    if (!map)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(conn);
    entry.keycodes.clear();
    // More than one keycode may produce the letter, and all of them are grabbed. The counter is an
    // int because max_keycode can be 255, where an 8-bit counter would wrap and never end the
    // loop.
    for (int keycode = setup->min_keycode; keycode <= setup->max_keycode; ++keycode) {
        if (map->keycodeHas(xcb_keycode_t(keycode), {kSymM, kSymShiftM}))
            entry.keycodes.append(std::uint8_t(keycode));
    }
    // Command becomes Control and Shift stays Shift, both with fixed X bits: carbonModifiers 0x300
    // gives 0x04 | 0x01 = 0x05.
    std::uint16_t modifiers = 0;
    if (entry.carbonModifiers & 0x100)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (entry.carbonModifiers & 0x200)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (entry.carbonModifiers & 0x800) {
        // Alt and Super have no fixed bit, so it is looked up. If no key carries it the grab
        // fails; going on without it would take a shorter combination than the one asked for.
        const std::uint16_t alt = modifierHolding(conn, *map, {kSymAltL, kSymAltR});
        if (!alt)
            return false;
        modifiers |= alt;
    }
    if (entry.carbonModifiers & 0x1000) {
        const std::uint16_t super = modifierHolding(conn, *map, {kSymSuperL, kSymSuperR});
        if (!super)
            return false;
        modifiers |= super;
    }
    entry.modifiers = modifiers;
    // X matches a grab's modifiers exactly, so with Caps Lock or Num Lock on a plain grab would
    // not fire. The lock bits are collected here to grab each combination of them too; with Lock
    // 0x02 and Num Lock on 0x10 that is four grabs per keycode and screen. Bits the key itself
    // needs are taken out.
    entry.ignored = std::uint16_t((XCB_MOD_MASK_LOCK | modifierHolding(conn, *map, {kSymNumLock}) |
                                   modifierHolding(conn, *map, {kSymScrollLock})) & ~modifiers);
    if (entry.keycodes.isEmpty())
        return false;

    // Each grab checked: another client holding one of them (BadAccess) fails the whole key.
    struct Done {
        xcb_window_t root;
        std::uint8_t keycode;
        std::uint16_t modifiers;
    };
    QList<Done> done;
    bool failed = false;
    for (xcb_window_t root : roots(conn)) {
        for (std::uint8_t keycode : std::as_const(entry.keycodes)) {
            for (std::uint16_t locks : subsets(entry.ignored)) {
                const std::uint16_t mods = modifiers | locks;
                // The check waits for the server's answer to this one grab, so a refusal is known
                // before the next is tried.
                xcb_generic_error_t *error = xcb_request_check(
                    conn, xcb_grab_key_checked(conn, 1, root, mods, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                if (error) {
                    std::free(error);
                    failed = true;
                    break;
                }
                done.append({root, keycode, mods});
            }
            if (failed)
                break;
        }
        if (failed)
            break;
    }
    if (failed) {
        // Only the grabs that succeeded are undone.
        for (const Done &d : std::as_const(done))
            xcb_ungrab_key(conn, d.keycode, d.root, d.modifiers);
        xcb_flush(conn);
        return false;
    }
    xcb_flush(conn);
    return true;
}

void X11HotKeyBackend::ungrab(const Grab &entry) {
    xcb_connection_t *conn = connection();
    if (!conn)
        return;
    // Walks the same screens, keycodes and lock combinations as grab(), using the stored values,
    // since the keyboard map may have changed in the meantime.
    for (xcb_window_t root : roots(conn)) {
        for (std::uint8_t keycode : entry.keycodes) {
            for (std::uint16_t locks : subsets(entry.ignored))
                xcb_ungrab_key(conn, keycode, root, std::uint16_t(entry.modifiers | locks));
        }
    }
    xcb_flush(conn);
}

void X11HotKeyBackend::regrabAll() {
    bool lost = false;
    for (auto it = m_grabs.begin(); it != m_grabs.end();) {
        // Must come before grab(), which overwrites the keycodes and modifiers needed to release
        // the old grabs.
        ungrab(it->second);
        if (grab(it->second)) {
            ++it;
        } else {
            // The failed grab() has already undone its partial work, so the entry can simply go;
            // its reference is then unknown to unregisterHotKey().
            it = m_grabs.erase(it);
            lost = true;
        }
    }
    // Called once however many keys were lost, and after the loop, so the handler may register or
    // unregister keys without disturbing the iteration.
    if (lost && m_lost)
        m_lost();
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only tells that the event was sent by another client.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto *mapping = static_cast<const xcb_mapping_notify_event_t *>(message);
        // A change of pointer buttons moves no keys.
        if (mapping->request != XCB_MAPPING_POINTER && !m_grabs.empty())
            regrabAll();
        return false;
    }
    if (type != XCB_KEY_PRESS || !m_handler)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // The lock bits are masked out before comparing. For a key with modifiers 0x05 and ignored
    // 0x12, a state of 0x17 leaves 0x05 and matches, while 0x0d keeps an extra modifier and does
    // not.
    for (const auto &[ref, entry] : m_grabs) {
        // The low byte only: bits 13 and 14 carry the keyboard group of a second layout.
        if (entry.keycodes.contains(press->detail) &&
            (press->state & 0xFF & ~entry.ignored) == entry.modifiers) {
            m_handler(entry.signature, entry.id);
            // One press triggers at most one key, and the loop is left without touching the map
            // again, which the handler may have changed.
            break;
        }
    }
    // Qt still sees the press, so its user time lets the window that opens take the focus.
    return false;
}

} // namespace Platform
