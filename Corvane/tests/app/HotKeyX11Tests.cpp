// The scratchpad's key end to end on a real X server of the program's own (Qt on xcb): the key
// pressed with xdotool reaches the manager's callback.
#include "TestSupport.h"
#include "app/ScratchpadHotKeyManager.h"
#include "desktop/X11HotKeyBackend.h"
#include "foundation/UserDefaults.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using TestSupport::waitUntil;

namespace {

// Started anywhere but on a server of its own (CTest's launcher gives every case one), the
// program starts itself again on one, before any Qt object exists: never on the desktop's
// display, where the keys would reach the user's windows.
const bool onItsOwnServer = [] {
    const char *own = std::getenv("CORVANE_VIRTUAL_DISPLAY");
    const char *display = std::getenv("DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1); // the program's whole point, whatever the caller set
    if (own && display && std::string(own) == display)
        return true;
    if (std::getenv("CORVANE_HOTKEY_TESTS_RESTARTED"))
        return false; // once only: the launcher did not give it a server
    ::setenv("CORVANE_HOTKEY_TESTS_RESTARTED", "1", 1);
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return false;
    std::vector<std::string> arguments{"python3", CORVANE_VIRTUAL_DISPLAY_SCRIPT, self};
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    for (size_t at = raw.find('\0') + 1; at > 0 && at < raw.size(); at = raw.find('\0', at) + 1)
        arguments.emplace_back(raw.c_str() + at); // the program's own arguments
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execvp("python3", argv.data());
    return false; // no python3: SetUp reports the platform
}();

// The manager reports the outcome of its registration under this defaults key. The tests expect
// "registered", "unavailable" or "off".
const QString kStatus = QStringLiteral("ScratchpadHotKeyRegistrationStatus");

// The keycodes whose symbols hold m or M.
QList<xcb_keycode_t> keycodesOfM(xcb_connection_t *conn) {
    // The setup data belongs to the connection and isn't freed here, unlike the mapping reply
    // below.
    const xcb_setup_t *setup = xcb_get_setup(conn);
    QList<xcb_keycode_t> out;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
    // Without a reply the list is empty, so callers assert that it isn't before they use it.
    if (!mapping)
        return out;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
    // An int counter, because the highest keycode may be 255: an 8-bit one would wrap to 0 and the
    // loop would not end.
    for (int k = setup->min_keycode; k <= setup->max_keycode; ++k) {
        for (int c = 0; c < mapping->keysyms_per_keycode; ++c) {
            // The symbols are one flat table with a row per keycode. With a minimum of 8 and 7
            // symbols per row, column 1 of keycode 58 is at 50 * 7 + 1 = 351.
            const xcb_keysym_t sym = syms[(k - setup->min_keycode) * mapping->keysyms_per_keycode + c];
            if (sym == 0x6d || sym == 0x4d) {
                out.append(xcb_keycode_t(k));
                // A row usually holds both m and M, and the keycode must be listed once.
                break;
            }
        }
    }
    std::free(mapping);
    return out;
}

class HotKeyX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(onItsOwnServer);
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        m_defaults.registerDefaults({{QStringLiteral("ScratchpadHotKeyEnabled"), true},
                                     {QStringLiteral("ScratchpadHotKey"), QStringLiteral("commandShiftM")}});
        m_manager = std::make_unique<ScratchpadHotKeyManager>(m_defaults, Platform::makeDefaultHotKeyBackend(),
                                                              [this] { ++m_opened; });
        m_manager->start();
    }
    void TearDown() override {
        m_manager.reset();
        if (m_capsLock)
            key(QStringLiteral("Caps_Lock"));
    }
    void key(const QString &keys) {
        const auto result = TestSupport::runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }
    // Presses the keys and waits for the count of opened scratchpads to reach `expected`.
    bool pressUntil(const QString &keys, int expected) {
        key(keys);
        return waitUntil([&] { return m_opened >= expected; }, std::chrono::seconds(5));
    }

    // Members are initialised in this order: the directory gives the defaults their path, and the
    // manager refers to the defaults.
    TestSupport::ScratchDir m_dir;
    Platform::UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    std::unique_ptr<ScratchpadHotKeyManager> m_manager;
    int m_opened = 0;
    bool m_capsLock = false;
};

// X matches a grab on the exact modifier state, and Caps Lock and Num Lock are part of that state.
// A grab for Ctrl+Shift alone would go quiet once either lock is on.
TEST_F(HotKeyX11Test, TheChosenKeyOpensTheScratchpadWithOrWithoutLocks) {
    ASSERT_EQ(m_defaults.stringForKey(kStatus), QStringLiteral("registered"));
    EXPECT_TRUE(pressUntil(QStringLiteral("ctrl+shift+m"), 1));
    key(QStringLiteral("Caps_Lock"));
    // Set right after the press, so TearDown turns the lock off even if a later check fails.
    m_capsLock = true;
    EXPECT_TRUE(pressUntil(QStringLiteral("ctrl+shift+m"), 2));
    key(QStringLiteral("Num_Lock"));
    EXPECT_TRUE(pressUntil(QStringLiteral("ctrl+shift+m"), 3));
    key(QStringLiteral("Num_Lock"));
    // Other modifiers are another key.
    key(QStringLiteral("ctrl+m"));
    EXPECT_TRUE(pressUntil(QStringLiteral("ctrl+shift+m"), 4));
    EXPECT_EQ(m_opened, 4);
}

// The press reaches Qt too, so a window the callback opens may take the focus (a stand-in for
// the scratchpad's window).
TEST_F(HotKeyX11Test, AWindowOpenedByTheKeyTakesTheFocus) {
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.show();
    other.activateWindow();
    // Another window must hold the focus first, or the scratchpad becoming active would prove
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
    std::unique_ptr<QWidget> scratchpad;
    // This replaces the callback that counts, so the test waits for the widget itself and not for
    // m_opened.
    m_manager->setOpenScratchpad([&] {
        scratchpad = std::make_unique<QWidget>();
        scratchpad->setWindowTitle(QStringLiteral("Scratchpad"));
        scratchpad->show();
        scratchpad->raise();
        scratchpad->activateWindow();
    });
    key(QStringLiteral("ctrl+shift+m"));
    ASSERT_TRUE(waitUntil([&] { return scratchpad != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return scratchpad->isActiveWindow(); }));
}

TEST_F(HotKeyX11Test, ASettingChangeMovesTheGrab) {
    struct Step {
        const char *option, *keys, *oldKeys;
    };
    // Each step's old chord is the one in force before it: SetUp's for the first, the first step's
    // for the second. In these names command is Ctrl, option is Alt and control is Super.
    const Step steps[] = {
        {"controlOptionM", "super+alt+m", "ctrl+shift+m"},
        {"commandOptionM", "ctrl+alt+m", "super+alt+m"},
    };
    int expected = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.option);
        m_defaults.setValue(QStringLiteral("ScratchpadHotKey"), QString::fromLatin1(step.option));
        // The manager picks up the setting by itself. Pressing before it has moved its grab would
        // send the chord to nobody.
        ASSERT_TRUE(waitUntil([&] { return m_manager->registeredHotKey() == QString::fromLatin1(step.option); }));
        ASSERT_TRUE(m_manager->isRegistered());
        // The old key first: X delivers in order, so had it fired the count would run ahead.
        key(QString::fromLatin1(step.oldKeys));
        EXPECT_TRUE(pressUntil(QString::fromLatin1(step.keys), ++expected));
        EXPECT_TRUE(pressUntil(QString::fromLatin1(step.keys), ++expected));
        EXPECT_EQ(m_opened, expected);
    }
    m_defaults.setValue(QStringLiteral("ScratchpadHotKeyEnabled"), false);
    // Waits until the grab is gone, so the next press falls in the time when the key is off.
    ASSERT_TRUE(waitUntil([&] { return m_defaults.stringForKey(kStatus) == QStringLiteral("off"); }));
    key(QStringLiteral("ctrl+alt+m"));
    m_defaults.setValue(QStringLiteral("ScratchpadHotKeyEnabled"), true);
    ASSERT_TRUE(waitUntil([&] { return m_manager->isRegistered(); }));
    // The two steps made 4 presses, so this is the fifth; the one sent while off must not be part
    // of the count.
    EXPECT_TRUE(pressUntil(QStringLiteral("ctrl+alt+m"), ++expected));
    EXPECT_EQ(m_opened, expected);
}

TEST_F(HotKeyX11Test, AKeyAnotherClientHoldsIsUnavailable) {
    m_manager.reset(); // releases its grabs
    // Another X client grabs Ctrl+Shift+M on every M keycode first.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns a connection object even when it fails, so the error has to be asked
    // for.
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const QList<xcb_keycode_t> keycodes = keycodesOfM(other);
    ASSERT_FALSE(keycodes.isEmpty());
    // Several keycodes can produce M, and missing one would leave it free for the manager. The
    // asynchronous modes keep the grab from freezing input.
    for (xcb_keycode_t keycode : keycodes)
        xcb_grab_key(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, keycode, XCB_GRAB_MODE_ASYNC,
                     XCB_GRAB_MODE_ASYNC);
    // Grab requests may still sit in the client's buffer. Waiting for a reply to a later request
    // means the server has handled them all, so the manager is sure to come second.
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); // a round trip
    m_manager = std::make_unique<ScratchpadHotKeyManager>(m_defaults, Platform::makeDefaultHotKeyBackend(),
                                                          [this] { ++m_opened; });
    m_manager->start();
    // Read without a wait: the status must be in the defaults by the time start() returns.
    EXPECT_EQ(m_defaults.stringForKey(kStatus), QStringLiteral("unavailable"));
    EXPECT_FALSE(m_manager->isRegistered());
    // Another key is free.
    m_defaults.setValue(QStringLiteral("ScratchpadHotKey"), QStringLiteral("commandOptionM"));
    ASSERT_TRUE(waitUntil([&] { return m_manager->isRegistered(); }));
    EXPECT_EQ(m_defaults.stringForKey(kStatus), QStringLiteral("registered"));
    EXPECT_TRUE(pressUntil(QStringLiteral("ctrl+alt+m"), 1));
    // Closing the connection drops its grabs, which frees Ctrl+Shift+M for the tests that follow.
    xcb_disconnect(other);
}

// A press under a second keyboard layout carries the group in bits 13 and 14 of its state; it
// is still the key. (xdotool cannot send one, so the event goes to the backend directly.)
TEST_F(HotKeyX11Test, ThePressMatchesUnderAnyKeyboardGroup) {
    m_manager.reset();
    auto backend = std::make_shared<Platform::X11HotKeyBackend>();
    QList<std::uint32_t> pressed;
    ASSERT_TRUE(backend->installHandler([&](std::uint32_t signature, std::uint32_t) { pressed.append(signature); }));
    // The 7 is the signature that the handler gets back, and the cases below look for it.
    ASSERT_TRUE(backend->registerHotKey(46, 0x300, 7, 1));
    // This is Qt's own connection, so it must not be closed here.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QList<xcb_keycode_t> keycodes = keycodesOfM(x11->connection());
    ASSERT_FALSE(keycodes.isEmpty());
    struct Case {
        std::uint16_t state;
        bool matches;
    };
    // Group bits and Caps Lock are ignored, while a missing Shift or an added Mod1 makes it a
    // different chord. 0x2000 is bit 13 and 0x4000 is bit 14.
    const Case cases[] = {
        {XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, true},
        {XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | 0x2000, true},                       // second group
        {XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | 0x4000, true},   // and Caps Lock
        {XCB_MOD_MASK_CONTROL, false},
        {XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        pressed.clear();
        // Zeroed, then given only the type, keycode and state. It goes straight into the filter,
        // so the result is there as soon as the call returns.
        xcb_key_press_event_t event{};
        event.response_type = XCB_KEY_PRESS;
        event.detail = keycodes.first();
        event.state = c.state;
        EXPECT_FALSE(backend->nativeEventFilter("xcb_generic_event_t", &event, nullptr)); // Qt sees it too
        EXPECT_EQ(pressed, c.matches ? QList<std::uint32_t>{7} : QList<std::uint32_t>{});
    }
}

} // namespace
