/*
 * Checks the hot key options and the manager's registration logic against a fake backend that
 * counts calls and can be told to fail. Settings go in through UserDefaults, the manager turns
 * them into backend calls, and the result is read back from the status key and the fake's active
 * list. The fixture shares the backend with the manager, so a test can press or lose the key from
 * the platform's side. Starting reports its status at once, while later changes to the settings
 * and presses take effect only when the event loop runs. The last test uses the default backend
 * instead of the fake.
 */
#include "TestSupport.h"
#include "app/ScratchpadHotKeyManager.h"
#include "desktop/GlobalHotKeyBackend.h"
#include "fakes/FakeGlobalHotKeyBackend.h"
#include "foundation/UserDefaults.h"
#include "settings/ScratchpadHotKeyOption.h"

#include <QCoreApplication>
#include <QKeySequence>

using Platform::FakeGlobalHotKeyBackend;
using TestSupport::waitUntil;

namespace {

// Spelled out as text, so a change of the stored key name makes these tests fail.
const QString kStatus = QStringLiteral("ScratchpadHotKeyRegistrationStatus");

class HotKeyManagerTest : public ::testing::Test {
protected:
    // Also called directly by the table test, after each reset of the settings.
    void SetUp() override {
        // The application's registration domain.
        m_defaults.registerDefaults({{QStringLiteral("ScratchpadHotKeyEnabled"), true},
                                     {QStringLiteral("ScratchpadHotKey"), QStringLiteral("commandShiftM")}});
    }
    // Does not start the manager. It receives the m_backend held at this moment, so a test that
    // wants another fake must replace it first.
    std::unique_ptr<ScratchpadHotKeyManager> manager() {
        return std::make_unique<ScratchpadHotKeyManager>(m_defaults, m_backend, [this] { ++m_opened; });
    }
    // Empty when no status has been stored, which differs from any status text.
    std::optional<QString> status() const { return m_defaults.stringForKey(kStatus); }
    // The manager follows the settings on a later turn of the event loop.
    void set(const QString &key, const QVariant &value) {
        // Counts both kinds of call, so that switching off, which only unregisters, ends the wait
        // as well. The wait's result is ignored: a change that causes no backend call just costs
        // 500 ms.
        const int before = m_backend->registerCalls + m_backend->unregisterCalls;
        m_defaults.setValue(key, value);
        waitUntil([&] { return m_backend->registerCalls + m_backend->unregisterCalls != before; },
                  std::chrono::milliseconds(500));
    }

    TestSupport::ScratchDir m_dir;
    // Uses m_dir in its initializer, so m_dir has to be declared before it.
    Platform::UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    std::shared_ptr<FakeGlobalHotKeyBackend> m_backend = std::make_shared<FakeGlobalHotKeyBackend>();
    int m_opened = 0;
};

TEST(ScratchpadHotKeyOptionTest, ValuesOfEachOption) {
    using namespace ScratchpadHotKeyOptions;
    struct Row {
        ScratchpadHotKeyOption option;
        const char *raw, *symbols;
        std::uint32_t modifiers;
        QKeySequence keys;
    };
    // The modifiers are Carbon masks, with command 0x100, shift 0x200, option 0x800 and control
    // 0x1000; control and option give 0x1800. In the key sequences command is written as Ctrl and
    // control as Meta, following Qt's naming on macOS.
    const Row rows[] = {
        {ScratchpadHotKeyOption::commandShiftM, "commandShiftM", "⌘⇧M", 0x300, QKeySequence("Ctrl+Shift+M")},
        {ScratchpadHotKeyOption::commandOptionM, "commandOptionM", "⌘⌥M", 0x900, QKeySequence("Ctrl+Alt+M")},
        {ScratchpadHotKeyOption::controlOptionM, "controlOptionM", "⌃⌥M", 0x1800, QKeySequence("Meta+Alt+M")},
    };
    // Asserted before the loop, which indexes allCases() and rows together; the order of the
    // options is therefore checked too.
    ASSERT_EQ(allCases().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Row &row = rows[i];
        EXPECT_EQ(allCases()[i], row.option);
        EXPECT_EQ(rawValue(row.option), QString::fromUtf8(row.raw));
        EXPECT_EQ(fromRawValue(QString::fromUtf8(row.raw)), row.option);
        EXPECT_EQ(symbols(row.option), QString::fromUtf8(row.symbols));
        EXPECT_EQ(carbonModifiers(row.option), row.modifiers);
        EXPECT_EQ(keySequence(row.option), row.keys);
    }
    // Raw values match exactly: an empty text, another case, a trailing space or an unknown name
    // gives no option from fromRawValue, while fromText falls back to commandShiftM.
    for (const char *other : {"", "CommandShiftM", "commandShiftM ", "optionM"}) {
        EXPECT_FALSE(fromRawValue(QString::fromUtf8(other))) << other;
        EXPECT_EQ(fromText(QString::fromUtf8(other)), ScratchpadHotKeyOption::commandShiftM) << other;
    }
    EXPECT_EQ(fromText(std::nullopt), ScratchpadHotKeyOption::commandShiftM);
}

TEST_F(HotKeyManagerTest, StartRegistersFromTheSettings) {
    // An empty enabled or hotKey leaves the registered default in force. An empty modifiers means
    // that no key may be active after the start.
    struct Case {
        const char *name;
        std::optional<bool> enabled;
        std::optional<QString> hotKey;
        // Switches for the fake: whether installing the handler and registering the key succeed.
        bool installs = true, registers = true;
        const char *status;
        std::optional<std::uint32_t> modifiers;
    };
    const Case cases[] = {
        {"fresh", {}, {}, true, true, "registered", 0x300},
        {"control option", {}, QStringLiteral("controlOptionM"), true, true, "registered", 0x1800},
        {"other text", {}, QStringLiteral("bogus"), true, true, "registered", 0x300},
        {"off", false, QStringLiteral("commandOptionM"), true, true, "off", std::nullopt},
        {"no handler", {}, {}, false, true, "unavailable", std::nullopt},
        {"taken", {}, {}, true, false, "unavailable", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a settings file of its own, such as "fresh.json", so nothing stored by
        // one case reaches the next.
        m_defaults.resetForTesting(m_dir.filePath(QStringLiteral("%1.json").arg(QLatin1String(c.name))));
        SetUp();
        // A new fake starts its counters from zero. It has to be in place before manager() is
        // called below.
        m_backend = std::make_shared<FakeGlobalHotKeyBackend>();
        m_backend->installSucceeds = c.installs;
        m_backend->registerSucceeds = c.registers;
        if (c.enabled)
            m_defaults.setValue(QStringLiteral("ScratchpadHotKeyEnabled"), *c.enabled);
        if (c.hotKey)
            m_defaults.setValue(QStringLiteral("ScratchpadHotKey"), *c.hotKey);
        auto m = manager();
        m->start();
        EXPECT_EQ(status(), QString::fromUtf8(c.status));
        // The handler is requested exactly once in each case, even when the key is switched off or
        // the installation fails.
        EXPECT_EQ(m_backend->installs, 1);
        if (c.modifiers) {
            // Asserted because the lines below index the first entry. The rows vary only the
            // modifiers; key code, signature and id stay the same.
            ASSERT_EQ(m_backend->active.size(), 1);
            EXPECT_EQ(m_backend->active[0].keyCode, 46u);
            EXPECT_EQ(m_backend->active[0].modifiers, *c.modifiers);
            EXPECT_EQ(m_backend->active[0].signature, ScratchpadHotKeyManager::kSignature);
            EXPECT_EQ(m_backend->active[0].id, 1u);
        } else {
            EXPECT_TRUE(m_backend->active.isEmpty());
        }
        // Without a handler nothing is ever registered; off registers nothing either.
        if (!c.installs || (c.enabled && !*c.enabled)) {
            // The "taken" case is not held to zero, because its failure comes from the
            // registration call itself.
            EXPECT_EQ(m_backend->registerCalls, 0);
        }
    }
}

TEST_F(HotKeyManagerTest, FollowsTheSettingsWhileRunning) {
    auto m = manager();
    m->start();
    m->start(); // once only: one handler, one observer
    ASSERT_EQ(status(), QStringLiteral("registered"));
    set(QStringLiteral("ScratchpadHotKeyEnabled"), false);
    EXPECT_EQ(status(), QStringLiteral("off"));
    EXPECT_TRUE(m_backend->active.isEmpty());
    set(QStringLiteral("ScratchpadHotKeyEnabled"), true);
    EXPECT_EQ(status(), QStringLiteral("registered"));
    set(QStringLiteral("ScratchpadHotKey"), QStringLiteral("controlOptionM"));
    // A single entry shows that the old combination was released when the new one was registered.
    ASSERT_EQ(m_backend->active.size(), 1);
    EXPECT_EQ(m_backend->active[0].modifiers, 0x1800u);
    EXPECT_EQ(m_backend->installs, 1);
    // One call each for the start, switching on again and the new combination. The second start()
    // added none.
    EXPECT_EQ(m_backend->registerCalls, 3);

    // An unrelated setting, and the manager's own status write, change nothing.
    int statusWrites = 0;
    // Declared after statusWrites and so destroyed before it, which ends the connection while the
    // counter still exists.
    QObject context;
    QObject::connect(&m_defaults, &Platform::UserDefaults::changed, &context, [&](const QString &key) {
        if (key == kStatus)
            ++statusWrites;
    });
    m_defaults.setValue(QStringLiteral("Unrelated"), 1);
    // Stores the value already in force, so the combination stays the same and no fourth
    // registration may follow.
    m_defaults.setValue(QStringLiteral("ScratchpadHotKey"), QStringLiteral("controlOptionM"));
    // The refresh is queued: one turn of the event loop runs it.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_backend->registerCalls, 3);
    EXPECT_EQ(statusWrites, 0);

    // A registration the platform lost later is reported.
    m_backend->lose();
    // Checked without a turn of the event loop: the loss is written to the status directly from
    // the backend's callback.
    EXPECT_EQ(status(), QStringLiteral("unavailable"));

    // Destroying the manager must remove its handler, and only once.
    m.reset();
    EXPECT_EQ(m_backend->removals, 1);
}

// A press counts only if both signature and id match. The first has a foreign signature with the
// right id, the second the right signature with another id, and only the third is the manager's
// own.
TEST_F(HotKeyManagerTest, APressOfItsOwnKeyOpensTheScratchpadLater) {
    auto m = manager();
    m->start();
    m_backend->press(0x41424344, 1);
    m_backend->press(ScratchpadHotKeyManager::kSignature, 2);
    m_backend->press(ScratchpadHotKeyManager::kSignature, 1);
    EXPECT_EQ(m_opened, 0); // never inside the platform's callback
    EXPECT_TRUE(waitUntil([&] { return m_opened == 1; }));
    // Gives an open still queued for one of the other presses the chance to run, so that the final
    // count of 1 would show it.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_opened, 1);
}

TEST(HotKeyBackendTest, WithoutAnX11DisplayTheKeyIsUnavailable) {
    // Tests run on the offscreen platform: no X11 connection.
    TestSupport::ScratchDir dir;
    Platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.registerDefaults({{QStringLiteral("ScratchpadHotKeyEnabled"), true}});
    int opened = 0;
    // The settings and the counter are declared earlier and so outlive the manager, which refers
    // to both.
    ScratchpadHotKeyManager manager(defaults, Platform::makeDefaultHotKeyBackend(), [&] { ++opened; });
    manager.start();
    // A backend that cannot register must end in the same status as a taken key, and start() must
    // have written it by the time it returns.
    EXPECT_EQ(defaults.stringForKey(kStatus), QStringLiteral("unavailable"));
    EXPECT_FALSE(manager.isRegistered());
}

} // namespace
