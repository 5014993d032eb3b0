#include "TestSupport.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest-spi.h>

using namespace std::chrono_literals;

namespace {

QCoro::Task<int> answerAfter(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return 42;
}

QCoro::Task<void> failAfter(std::chrono::milliseconds delay) {
    co_await answerAfter(delay);
    throw std::logic_error("the task's own error");
}

TEST(Await, ReturnsTheValueOfAFinishedTask) { EXPECT_EQ(TestSupport::await(answerAfter(10ms)), 42); }

TEST(Await, RethrowsTheErrorOfTheTask) {
    EXPECT_THROW(TestSupport::await(failAfter(10ms)), std::logic_error);
}

void awaitAHungTask() {
    try {
        TestSupport::await(answerAfter(1h), 50ms);
        ADD_FAILURE() << "await returned";
    } catch (const TestSupport::AwaitTimeout &) {
    }
}

// A task that never finishes fails the test at the call site, naming the function that waited,
// instead of hanging until CTest kills the program.
TEST(Await, FailsTheTestWhenTheTaskDoesNotFinish) {
    EXPECT_NONFATAL_FAILURE(awaitAHungTask(), "awaitAHungTask() did not finish within 50 ms");
}

} // namespace
