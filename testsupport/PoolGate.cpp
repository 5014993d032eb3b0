#include "PoolGate.h"

#include <QSemaphore>
#include <QThreadPool>

namespace TestSupport {

struct PoolGate::State {
    QSemaphore started;
    QSemaphore release;
};

PoolGate::PoolGate() : m_state(std::make_shared<State>()) {
    QThreadPool *pool = QThreadPool::globalInstance();
    m_held = pool->maxThreadCount();
    for (int i = 0; i < m_held; ++i)
        pool->start([state = m_state] {
            state->started.release();
            state->release.acquire();
        });
    // Every thread is taken only once each blocker runs; work queued after that waits.
    m_state->started.acquire(m_held);
}

PoolGate::~PoolGate() {
    open();
}

void PoolGate::open() {
    if (m_open)
        return;
    m_open = true;
    m_state->release.release(m_held);
}

} // namespace TestSupport
