#pragma once

// Runs a QCoro task of a benchmark to completion on a nested event loop.
#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace Bench {

template <typename T>
T run(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto running = runner();
    if (!result && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

} // namespace Bench
