#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent>

#include <exception>
#include <optional>
#include <type_traits>

// Runs fn on the global thread pool and resumes the awaiting coroutine with its result. An
// exception thrown by fn is rethrown to the awaiter as itself (QtConcurrent alone would wrap
// anything that is not a QException in QUnhandledException).
//
// g++ 12 destroys temporaries of a co_await operand twice: never write
// `co_await runInBackground([s] {...})` with captures that own memory. Name the task first:
//     auto task = runInBackground(std::move(work));
//     co_await std::move(task);
template <typename F>
QCoro::Task<std::invoke_result_t<F>> runInBackground(F fn) {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        QFuture<std::exception_ptr> future = QtConcurrent::run([fn = std::move(fn)]() mutable -> std::exception_ptr {
            try {
                fn();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
        std::exception_ptr error = co_await future;
        if (error)
            std::rethrow_exception(error);
    } else {
        struct Outcome {
            std::optional<R> value;
            std::exception_ptr error;
        };
        QFuture<Outcome> future = QtConcurrent::run([fn = std::move(fn)]() mutable -> Outcome {
            try {
                return Outcome{fn(), nullptr};
            } catch (...) {
                return Outcome{std::nullopt, std::current_exception()};
            }
        });
        Outcome outcome = co_await future;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }
}
