#pragma once

// Waits of the benchmarks that drive windows: the event loop runs while they wait.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace Bench {

// Until the condition holds, or false after the time limit.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// For a fixed time, as a user between two clicks.
inline void pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

} // namespace Bench
