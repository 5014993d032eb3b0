#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>

// The snippet of each line of one indexed document, made the first time a search shows it: one
// slot per line, filled at most once by whichever search thread gets there first, read without a
// lock.
class SnippetCache {
public:
    explicit SnippetCache(size_t lines);
    ~SnippetCache();
    SnippetCache(const SnippetCache &) = delete;
    SnippetCache &operator=(const SnippetCache &) = delete;

    // The line's snippet, made by `make` when no thread has made it yet.
    template <typename Make>
    QString get(size_t line, Make make) {
        if (const QString *known = m_slots[line].load(std::memory_order_acquire))
            return *known;
        auto *made = new QString(make());
        const QString *expected = nullptr;
        if (!m_slots[line].compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
            delete made; // another thread made it first: the same text
            return *expected;
        }
        return *made;
    }

private:
    size_t m_lines;
    std::unique_ptr<std::atomic<const QString *>[]> m_slots;
};
