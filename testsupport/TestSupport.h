#pragma once

#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <type_traits>
#include <ostream>

// GoogleTest prints QStrings as text in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i ? ", " : "");
        PrintTo(list[i], os);
    }
    *os << '}';
}

namespace TestSupport {

// Sets the variables every test process needs before any Qt object exists: the offscreen
// platform (unless the caller chose one), no Chromium sandbox (tests run as root), C.UTF-8, and
// QStandardPaths' test mode.
void prepareTestEnvironment();

// The longest a test waits for one task before failing: far below CTest's limit, far above any
// task that works.
inline constexpr std::chrono::milliseconds awaitTimeout = std::chrono::seconds(120);

// Thrown by await() when the task does not finish in time, ending the test (the failure itself
// is reported at the call site first).
struct AwaitTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace detail {

template <typename T>
struct AwaitState {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

// Owns the task and its state, so a task still running after await() gave up touches nothing of
// the caller's frame.
template <typename T>
QCoro::Task<void> runAwaited(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->result.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

// Spins the loop until the state is done or the timeout passes; false on timeout.
bool spinUntilDone(QEventLoop &loop, const bool &done, std::chrono::milliseconds timeout);
[[noreturn]] void failAwait(const std::source_location &where, std::chrono::milliseconds timeout);

} // namespace detail

// Runs a task to completion on a nested event loop and returns its value; the task's exception
// is rethrown here. A task that does not finish within the timeout fails the test, naming the
// call site and the test, instead of hanging until CTest kills the program. (QCoro 0.8's waitFor
// neither rethrows nor takes non-default-constructible results.)
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = awaitTimeout,
        std::source_location where = std::source_location::current()) {
    auto state = std::make_shared<detail::AwaitState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto running = detail::runAwaited<T>(std::move(task), state);
    const bool finished = detail::spinUntilDone(loop, state->done, timeout);
    state->loop = nullptr;
    if (!finished)
        detail::failAwait(where, timeout);
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

// Spins the event loop until the predicate holds or the timeout passes; returns the predicate.
bool waitUntil(const std::function<bool()> &predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A scratch folder removed when the test ends.
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes bytes to a file below the folder, creating parent folders; returns its path.
    QString write(const QString &relativePath, const QByteArray &bytes) const;
    // Makes a FIFO below the folder; returns its path.
    QString makeFifo(const QString &relativePath) const;
    // Writes the target file and makes a symbolic link to it; returns the link's path.
    QString plantLink(const QString &linkPath, const QString &targetPath, const QByteArray &targetBytes) const;

private:
    QTemporaryDir m_dir;
};

// The bytes of a file read back; fails the test (and returns nothing) when it cannot be read.
QByteArray fileContents(const QString &path);

// The keys of a desktop entry's [Desktop Entry] group, as written.
QMap<QString, QString> desktopEntryKeys(const QString &path);

// Runs an outside tool with arguments (never through a shell), returning its exit code and
// standard output. Fails the test when the tool is not installed.
struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ToolResult runTool(const QString &program, const QStringList &arguments,
                   const QByteArray &input = {}, int timeoutMs = 60000);

// Runs one test of this program again in a child as the unprivileged user "nobody", whom file
// permissions stop (the tests run as root, who reads anything). True when it ran and passed;
// the child's output goes to output.
bool passesAsNobody(const QString &testName, QByteArray &output);

} // namespace TestSupport
