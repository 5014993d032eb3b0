#include "DBusTestSupport.h"
#include "SingleInstance.h"
#include "TestSupport.h"
#include "UserDefaults.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

namespace {

// The real program on the virtual X server of the run, with a home, data and settings of its
// own and a session bus of the test's own.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs under xvfb-run";
        for (const char *folder : {"config", "data", "run"})
            QDir(home.path()).mkpath(folder);
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override {
        for (auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    QProcessEnvironment environment(const QString &busAddress) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.remove("QT_QPA_PLATFORMTHEME");
        return env;
    }
    QProcess *start(const QStringList &arguments, const QString &busAddress) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(busAddress));
        process->setWorkingDirectory(files.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(CORVANE_BIN_DIR "/Corvane"), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }
    static bool windowShown(const QString &title) {
        return TestSupport::waitUntil(
            [&] {
                return TestSupport::runTool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).exitCode == 0;
            },
            std::chrono::seconds(60));
    }
    QStringList recentPaths() const {
        Platform::UserDefaults defaults(home.filePath("config/Corvane/Corvane/defaults.json"));
        QStringList paths;
        for (const QVariant &entry : defaults.arrayForKey("RecentMarkdownEntries").value_or(QVariantList{}))
            paths.append(entry.toMap().value("path").toString());
        return paths;
    }

    TestSupport::ScratchDir home;
    TestSupport::ScratchDir files;
    TestSupport::PrivateSessionBus bus;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProgramTest, WithoutFilesTheWelcomeWindowShows) {
    ASSERT_TRUE(bus.isRunning());
    QProcess *corvane = start({}, bus.address());
    EXPECT_TRUE(windowShown("Corvane"));
    EXPECT_EQ(corvane->state(), QProcess::Running);
    QDBusConnection observer = bus.connect();
    EXPECT_TRUE(observer.interface()->isServiceRegistered(SingleInstance::serviceName).value());
}

TEST_F(ProgramTest, AMarkdownFileOpensInADocumentWindowAndOthersAreSkipped) {
    ASSERT_TRUE(bus.isRunning());
    const QString notes = files.write("Field notes.md", "# Field notes\n\nText.\n");
    files.write("list.txt", "not Markdown\n");
    start({"list.txt", "Field notes.md"}, bus.address());
    EXPECT_TRUE(windowShown("Field notes"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return recentPaths() == QStringList{notes}; })) << recentPaths().join(", ").toStdString();
}

TEST_F(ProgramTest, ASecondStartHandsItsFileToTheFirstAndEnds) {
    ASSERT_TRUE(bus.isRunning());
    files.write("first.md", "# First\n");
    const QString second = files.write("second.md", "# Second\n");
    QProcess *first = start({"first.md"}, bus.address());
    ASSERT_TRUE(windowShown("first"));
    QProcess *again = start({"second.md"}, bus.address());
    ASSERT_TRUE(again->waitForFinished(30000));
    EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again->exitCode(), 0);
    EXPECT_TRUE(windowShown("second"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return recentPaths().contains(second); }));
}

TEST_F(ProgramTest, ASecondStartWithoutFilesShowsTheWelcomeWindowOfTheFirst) {
    ASSERT_TRUE(bus.isRunning());
    files.write("first.md", "# First\n");
    QProcess *first = start({"first.md"}, bus.address());
    ASSERT_TRUE(windowShown("first"));
    QProcess *again = start({}, bus.address());
    ASSERT_TRUE(again->waitForFinished(30000));
    EXPECT_EQ(again->exitCode(), 0);
    EXPECT_TRUE(windowShown("Corvane"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramTest, QuitFromTheMenuEndsTheProgram) {
    ASSERT_TRUE(bus.isRunning());
    files.write("doc.md", "# Doc\n");
    QProcess *corvane = start({"doc.md"}, bus.address());
    ASSERT_TRUE(windowShown("doc"));
    // No window manager runs: give the window the focus directly, then press the keys, again
    // until the window has taken them (the web view makes the window anew once while it starts).
    bool ended = false;
    for (int attempt = 0; attempt < 30 && !ended; ++attempt) {
        const TestSupport::ToolResult found = TestSupport::runTool("xdotool", {"search", "--onlyvisible", "--name", "^doc$"});
        const QString window = QString::fromUtf8(found.out).split('\n').value(0).trimmed();
        if (!window.isEmpty()) {
            TestSupport::runTool("xdotool", {"windowfocus", "--sync", window});
            TestSupport::runTool("xdotool", {"key", "ctrl+q"});
        }
        ended = corvane->waitForFinished(1000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(corvane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvane->exitCode(), 0);
}

TEST_F(ProgramTest, WithoutASessionBusTheProgramRunsOnItsOwn) {
    files.write("alone.md", "# Alone\n");
    QProcess *corvane = start({"alone.md"}, "unix:path=" + home.filePath("run/no-bus"));
    EXPECT_TRUE(windowShown("alone"));
    EXPECT_EQ(corvane->state(), QProcess::Running);
}

} // namespace
