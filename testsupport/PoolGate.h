#pragma once

#include <memory>

namespace TestSupport {

// Holds every thread of the global pool until open() (or destruction), so background work
// started meanwhile waits in the queue. A test that asserts a state "while it runs" then sees
// that state whatever the machine's load, instead of racing a build that may already be done.
class PoolGate {
public:
    PoolGate();
    ~PoolGate();
    PoolGate(const PoolGate &) = delete;
    PoolGate &operator=(const PoolGate &) = delete;

    void open();

private:
    struct State;
    std::shared_ptr<State> m_state; // shared with the blockers, which may wake after the gate is gone
    int m_held = 0;
    bool m_open = false;
};

} // namespace TestSupport
