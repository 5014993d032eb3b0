// The scratchpad's key end to end on a real X server (run under xvfb-run, Qt on xcb): the key
// pressed with xdotool reaches the manager's callback.
#include "ScratchpadHotKeyManager.h"
#include "TestSupport.h"
#include "UserDefaults.h"
#include "X11HotKeyBackend.h"

#include <QGuiApplication>

using TestSupport::waitUntil;

namespace {

const QString kStatus = QStringLiteral("ScratchpadHotKeyRegistrationStatus");

class HotKeyX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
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

    TestSupport::ScratchDir m_dir;
    Platform::UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    std::unique_ptr<ScratchpadHotKeyManager> m_manager;
    int m_opened = 0;
    bool m_capsLock = false;
};

TEST_F(HotKeyX11Test, TheChosenKeyOpensTheScratchpadWithOrWithoutLocks) {
    ASSERT_EQ(m_defaults.stringForKey(kStatus), QStringLiteral("registered"));
    EXPECT_TRUE(pressUntil(QStringLiteral("ctrl+shift+m"), 1));
    key(QStringLiteral("Caps_Lock"));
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

TEST_F(HotKeyX11Test, ASettingChangeMovesTheGrab) {
    struct Step {
        const char *option, *keys, *oldKeys;
    };
    const Step steps[] = {
        {"controlOptionM", "super+alt+m", "ctrl+shift+m"},
        {"commandOptionM", "ctrl+alt+m", "super+alt+m"},
    };
    int expected = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.option);
        m_defaults.setValue(QStringLiteral("ScratchpadHotKey"), QString::fromLatin1(step.option));
        ASSERT_TRUE(waitUntil([&] { return m_manager->registeredHotKey() == QString::fromLatin1(step.option); }));
        ASSERT_TRUE(m_manager->isRegistered());
        // The old key first: X delivers in order, so had it fired the count would run ahead.
        key(QString::fromLatin1(step.oldKeys));
        EXPECT_TRUE(pressUntil(QString::fromLatin1(step.keys), ++expected));
        EXPECT_TRUE(pressUntil(QString::fromLatin1(step.keys), ++expected));
        EXPECT_EQ(m_opened, expected);
    }
    m_defaults.setValue(QStringLiteral("ScratchpadHotKeyEnabled"), false);
    ASSERT_TRUE(waitUntil([&] { return m_defaults.stringForKey(kStatus) == QStringLiteral("off"); }));
    key(QStringLiteral("ctrl+alt+m"));
    m_defaults.setValue(QStringLiteral("ScratchpadHotKeyEnabled"), true);
    ASSERT_TRUE(waitUntil([&] { return m_manager->isRegistered(); }));
    EXPECT_TRUE(pressUntil(QStringLiteral("ctrl+alt+m"), ++expected));
    EXPECT_EQ(m_opened, expected);
}

} // namespace
