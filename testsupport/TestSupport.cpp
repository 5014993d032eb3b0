/*
 * Gives tests their environment, ways to wait, scratch files and child processes. Both ways of
 * waiting keep the calling thread's event loop turning, since the work waited for may need it.
 * Failed file and process steps are recorded as non-fatal test failures, so helpers still return a
 * value and the test goes on; only a timed-out await throws to end it.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

void prepareTestEnvironment() {
    // An empty variable counts as unset. A platform or LC_ALL given by the caller stays, while the
    // sandbox setting is overwritten regardless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("LC_ALL"))
        qputenv("LC_ALL", "C.UTF-8");
    // Settings and data written by code under test land in ~/.qttest, never in the user's own
    // folders (UserDefaults::standard() included).
    QStandardPaths::setTestModeEnabled(true);
}

namespace detail {

bool spinUntilDone(QEventLoop &loop, const bool &done, std::chrono::milliseconds timeout) {
    // A task that ends without suspending calls quit() before exec() starts, which has no effect;
    // without this check the loop would run on until the guard fires.
    if (done)
        return true;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeout);
    loop.exec();
    // done refers to the task's live state, so reading it after the loop tells a finished task
    // from a fired guard.
    return done;
}

void failAwait(const std::source_location &where, std::chrono::milliseconds timeout) {
    const std::string message = std::string("the task awaited in ") + where.function_name() + " did not finish within " +
                                std::to_string(timeout.count()) + " ms";
    ADD_FAILURE_AT(where.file_name(), int(where.line())) << message;
    throw AwaitTimeout(message);
}

} // namespace detail

bool waitUntil(const std::function<bool()> &predicate, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!predicate()) {
        // The predicate gets one last look at the deadline, so a condition met during the final
        // pause still counts.
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the pause keeps the loop from
        // taking a whole core.
        QThread::msleep(1);
    }
    return true;
}

ScratchDir::ScratchDir() { EXPECT_TRUE(m_dir.isValid()); }

QString ScratchDir::write(const QString &relativePath, const QByteArray &bytes) const {
    const QString path = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return path;
}

QString ScratchDir::makeFifo(const QString &relativePath) const {
    const QString path = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    return path;
}

QString ScratchDir::plantLink(const QString &linkPath, const QString &targetPath, const QByteArray &targetBytes) const {
    const QString target = write(targetPath, targetBytes);
    const QString link = m_dir.filePath(linkPath);
    QDir().mkpath(QFileInfo(link).absolutePath());
    // The link holds the full path that write() returned, so it resolves from whichever subfolder
    // it sits in.
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
    return link;
}

QByteArray fileContents(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "cannot read " << path.toStdString();
    return file.readAll();
}

QMap<QString, QString> desktopEntryKeys(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        // Each header line switches collecting on or off, so keys of other groups are left out.
        // Only the first = splits: Exec=a=b gives key Exec and value a=b. A repeated key keeps its
        // last value.
        if (line.startsWith('['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains('='))
            keys.insert(line.section('=', 0, 0), line.section('=', 1));
    }
    return keys;
}

ToolResult runTool(const QString &program, const QStringList &arguments, const QByteArray &input,
                   int timeoutMs) {
    ToolResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "could not start " << program.toStdString();
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // Ends the tool's standard input once the pending bytes are written; a tool that reads to end
    // of file would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return result;
    }
    // A crash gives -1, the same code as a tool that never started or timed out.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool passesAsNobody(const QString &testName, QByteArray &output) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs as another user, who may have no access to the parent's home or runtime
    // folder.
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("CORVANE_TEST_SHOTS"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                 QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=") + testName});
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    output = child.readAll();
    // Exit code 0 is not enough: a filter that matches no test, or a test that skips itself, also
    // exits with 0 but reports 0 tests passed.
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           output.contains("[  PASSED  ] 1 test");
}

} // namespace TestSupport
