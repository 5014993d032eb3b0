/*
 * Drives SingleInstance within the test process: claim() is tried without a bus and on a private
 * one, and Open() is called directly, its result caught through onOpen.
 */
#include "app/SingleInstance.h"

#include "DBusTestSupport.h"
#include "TestSupport.h"

#include <QDBusConnectionInterface>

namespace {

TEST(SingleInstanceTest, WithoutASessionBusTheProgramRunsAlone) {
    SingleInstance instance(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_EQ(instance.claim({"/tmp/a.md"}), SingleInstance::Role::alone);
}

TEST(SingleInstanceTest, TheFirstTakesTheNameAndKeepsItWhileItRuns) {
    TestSupport::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection observer = bus.connect();
    {
        SingleInstance first(bus.connect());
        EXPECT_EQ(first.claim({}), SingleInstance::Role::primary);
        EXPECT_TRUE(observer.interface()->isServiceRegistered(SingleInstance::serviceName).value());
    }
    // Leaving the block destroyed the instance, which must free the name; polling allows for a
    // release that shows up late.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return !observer.interface()->isServiceRegistered(SingleInstance::serviceName).value(); }));
}

TEST(SingleInstanceTest, HandedPathsMustBeAbsolute) {
    SingleInstance instance(QDBusConnection(QStringLiteral("not-connected")));
    QStringList received;
    instance.onOpen = [&](const QStringList &paths) { received = paths; };
    // Only two of five get through: "/tmp/x/../b.md" arrives cleaned as "/tmp/b.md", while the
    // relative, empty and NUL-bearing paths are dropped without losing the others.
    instance.Open({"/tmp/a.md", "relative.md", "/tmp/x/../b.md", "", QString("/tmp/n") + QChar(0) + ".md"});
    EXPECT_EQ(received, (QStringList{"/tmp/a.md", "/tmp/b.md"}));
}

} // namespace
