#pragma once

#include <QTimer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// A result that is settled at most once and awaited by at most one coroutine: the first of
// resolve() and fail() wins, later calls do nothing. Copies share the result, so a callback may
// hold one after its originator is gone. The waiter is resumed on a later turn of the event loop,
// never inside the settling call, so whoever settles (a page's signal, a timer) has returned
// before the awaiting code runs on and perhaps releases it.
template <typename T>
class OneShotCompletion {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool settled = false;
        std::coroutine_handle<> waiter;
    };

public:
    OneShotCompletion() : m_state(std::make_shared<State>()) {}

    bool isSettled() const { return m_state->settled; }

    bool resolve(T value) {
        if (m_state->settled)
            return false;
        m_state->value.emplace(std::move(value));
        settle();
        return true;
    }

    bool fail(std::exception_ptr error) {
        if (m_state->settled)
            return false;
        m_state->error = std::move(error);
        settle();
        return true;
    }

    template <typename E>
    bool fail(const E &error) {
        return fail(std::make_exception_ptr(error));
    }

    // Awaited as a named object (`co_await completion;`): g++ 12 mishandles temporaries inside
    // co_await expressions.
    bool await_ready() const noexcept { return m_state->settled; }
    void await_suspend(std::coroutine_handle<> handle) noexcept {
        m_state->waiter = handle;
        m_awaiting = true;
    }
    T await_resume() {
        m_awaiting = false;
        m_state->waiter = {};
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return std::move(*m_state->value);
    }

    OneShotCompletion(const OneShotCompletion &other) : m_state(other.m_state) {}
    OneShotCompletion &operator=(const OneShotCompletion &other) {
        m_state = other.m_state;
        return *this;
    }
    // A frame destroyed while suspended here must not be resumed by a late settle.
    ~OneShotCompletion() {
        if (m_awaiting)
            m_state->waiter = {};
    }

private:
    void settle() {
        m_state->settled = true;
        if (!m_state->waiter)
            return;
        QTimer::singleShot(0, [state = m_state] {
            if (auto handle = std::exchange(state->waiter, {}))
                handle.resume();
        });
    }

    std::shared_ptr<State> m_state;
    bool m_awaiting = false;
};
