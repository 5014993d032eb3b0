/*
 * Starts the built CorvaneQL program as a separate process and judges it by its exit code, its
 * output and the files it leaves behind. The parameterized tests cover command lines that end
 * before a window opens. The last test runs a whole preview on a private X server, using xdotool
 * to find the window, wait for its focus and press Space. It is skipped where those tools are not
 * installed.
 */
#include "TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace TestSupport;

namespace {

const QString corvaneQL = QStringLiteral(CORVANE_BIN_DIR "/CorvaneQL");

struct UsageCase {
    const char *name;
    QStringList arguments;
};
// GoogleTest finds this by its name and uses it in failure messages, which then show the case name
// instead of raw bytes.
void PrintTo(const UsageCase &c, std::ostream *os) { *os << c.name; }

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, PrintsUsageAndExitsWithTwo) {
    const ToolResult result = runTool(corvaneQL, GetParam().arguments);
    // The usage text goes to standard error and standard output stays empty, so a caller that
    // reads the output never takes the message for a result.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.startsWith("usage: CorvaneQL")) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

// "--" alone ends the options but names no file. The two addresses are refused because neither
// names a local file: one is a web address, the other a file URL with a host.
INSTANTIATE_TEST_SUITE_P(CommandLines, Usage,
                         testing::Values(UsageCase{"None", {}}, UsageCase{"Two", {"a.md", "b.md"}},
                                         UsageCase{"OnlyDoubleDash", {"--"}},
                                         UsageCase{"WebUri", {"https://example.org/a.md"}},
                                         UsageCase{"RemoteFileUri", {"file://server/a.md"}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct InformationCase {
    const char *name;
    QStringList arguments;
    QByteArray startsWith;
};
void PrintTo(const InformationCase &c, std::ostream *os) { *os << c.name; }

class Information : public testing::TestWithParam<InformationCase> {};

TEST_P(Information, PrintsOnStandardOutputAndExitsWithZero) {
    const ToolResult result = runTool(corvaneQL, GetParam().arguments);
    EXPECT_EQ(result.exitCode, 0);
    // Compares only the beginning, so the help may go on after its first line without breaking the
    // test.
    EXPECT_TRUE(result.out.startsWith(GetParam().startsWith)) << result.out.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(CommandLines, Information,
                         testing::Values(InformationCase{"Help", {"--help"}, "usage: CorvaneQL [--] FILE\n"},
                                         InformationCase{"ShortHelp", {"-h"}, "usage: CorvaneQL [--] FILE\n"},
                                         InformationCase{"Version", {"--version"}, "CorvaneQL " CORVANE_VERSION "\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Folders and hidden entries are listed too, so even an empty ".cache" folder counts as something
// written.
QStringList filesBelow(const QString &folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Xvfb on a free display, for as long as the test runs. Without -noreset the server resets
// whenever its last client leaves and drops any client still setting up its connection: the
// window searches come and go while the previewer connects.
class VirtualDisplay {
public:
    VirtualDisplay() {
        // With "-displayfd 1" the server picks a free display number itself and writes it to its
        // standard output, so parallel runs do not fight over a fixed one.
        m_server.start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted(10000))
            return;
        waitUntil([&] { return m_server.canReadLine(); }, std::chrono::seconds(20));
        // A line "99\n" becomes the display name ":99". If the server does not start or prints
        // nothing, the name stays empty, and the test checks for that.
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = ":" + QString::fromLatin1(number);
    }
    ~VirtualDisplay() {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    const QString &display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// Runs one xdotool command against the given display and waits for it. If it does not start within
// 10 seconds or finish within 30, it is killed and the result comes back without any output.
ToolResult xdotool(const QString &display, const QStringList &arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    process.setProcessEnvironment(env);
    process.start("xdotool", arguments);
    ToolResult result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)) {
        process.kill();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// A run of the real program on a desktop: the window is found by its title and closed with Space.
TEST(CorvaneQLRun, ClosesOnSpaceWithExitZeroAndWritesNoFiles) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    ScratchDir dir;
    const QString home = dir.filePath("home");
    QDir().mkpath(home);
    const QString file = dir.write("docs/Run Note.md", "# Run\n\nSome text and [[Other]].\n");
    // Declared before the preview process, so it is destroyed after it and the program never loses
    // its display while it runs.
    VirtualDisplay display;
    ASSERT_FALSE(display.display().isEmpty());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these unset, the XDG folders fall back to places below HOME, the empty folder checked
    // at the end. If one were inherited, files could be written elsewhere and go unnoticed.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(name);
    env.insert("HOME", home);
    env.insert("DISPLAY", display.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The runtime folder lies beside home, not in it, so sockets and the like are not counted as
    // files the previewer wrote.
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    QDir().mkpath(dir.filePath("runtime"));
    // The XDG rules ask for a runtime folder that only its owner can access, and Qt warns about
    // other permissions.
    QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess preview;
    preview.setProcessEnvironment(env);
    preview.start(corvaneQL, {QUrl::fromLocalFile(file).toString()});
    ASSERT_TRUE(preview.waitForStarted(10000));

    // Polled rather than --sync: a search stops on an X error when a window it inspects vanishes.
    QString window;
    waitUntil([&] {
        // The pattern is anchored and its dot escaped, so only a window titled exactly "Run
        // Note.md" matches. xdotool fails while there is no match, which keeps the polling going.
        const ToolResult found = xdotool(display.display(), {"search", "--name", "^Run Note\\.md$"});
        window = QString::fromLatin1(found.out).split('\n').first().trimmed();
        return found.exitCode == 0 && !window.isEmpty();
    }, std::chrono::seconds(30));
    ASSERT_FALSE(window.isEmpty()) << preview.readAllStandardError().toStdString();
    // The previewer gives its window the focus itself once the page is shown; Space is pressed
    // once that has happened, and only once.
    EXPECT_TRUE(waitUntil([&] {
        return QString::fromLatin1(xdotool(display.display(), {"getwindowfocus"}).out).trimmed() == window;
    }, std::chrono::seconds(30)));
    EXPECT_EQ(xdotool(display.display(), {"key", "--clearmodifiers", "space"}).exitCode, 0);

    const bool finished = preview.waitForFinished(20000);
    // Killed before the assertion, because a failed ASSERT leaves the test at once.
    if (!finished)
        preview.kill();
    ASSERT_TRUE(finished) << preview.readAllStandardError().toStdString();
    // Checked along with the code, since an exit code means nothing after a crash.
    EXPECT_EQ(preview.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(preview.exitCode(), 0);
    // Looked at only after the process has ended, so files written during shutdown are caught as
    // well.
    EXPECT_EQ(filesBelow(home), QStringList());
    // The engine's start-up report stays quiet.
    EXPECT_FALSE(preview.readAllStandardError().contains("Init Parameters"));
}

} // namespace
