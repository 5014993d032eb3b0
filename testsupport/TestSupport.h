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
#include <optional>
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

// Runs a task to completion on a nested event loop and returns its value; the task's exception
// is rethrown here. (QCoro 0.8's waitFor neither rethrows nor takes non-default-constructible
// results.)
template <typename T>
T await(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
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

} // namespace TestSupport
