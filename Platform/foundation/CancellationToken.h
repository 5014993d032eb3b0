#pragma once

#include <atomic>
#include <memory>

// A cancellation flag shared between the one who starts an operation and the operation itself.
// Copies share the flag; the operation calls checkCancelled() after every suspension point.
class CancellationToken {
public:
    CancellationToken() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const noexcept { m_flag->store(true, std::memory_order_release); }
    bool isCancelled() const noexcept { return m_flag->load(std::memory_order_acquire); }
    // Throws CancellationError when cancelled.
    void checkCancelled() const;

    // Copies of one token are equal; separately made tokens are not.
    bool operator==(const CancellationToken &other) const noexcept { return m_flag == other.m_flag; }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};
