/*
 * Starts every slot at null, meaning no snippet made yet, and deletes the snippets the slots own
 * at destruction.
 */
#include "workspace/SnippetCache.h"

SnippetCache::SnippetCache(size_t lines) : m_lines(lines), m_slots(new std::atomic<const QString *>[lines]) {
    for (size_t i = 0; i < lines; ++i)
        m_slots[i].store(nullptr, std::memory_order_relaxed);
}

SnippetCache::~SnippetCache() {
    for (size_t i = 0; i < m_lines; ++i)
        delete m_slots[i].load(std::memory_order_relaxed);
}
