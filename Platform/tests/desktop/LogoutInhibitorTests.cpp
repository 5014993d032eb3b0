#include "DBusTestSupport.h"
#include "StandInInhibitPortal.h"
#include "TestSupport.h"
#include "desktop/LogoutInhibitor.h"


namespace {

using Platform::PortalLogoutInhibitor;
using TestSupport::StandInInhibitPortal;
using TestSupport::waitUntil;

class LogoutInhibitorPortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bus.isRunning());
        portal = StandInInhibitPortal::start(m_bus, m_services);
        ASSERT_NE(portal, nullptr);
    }

    TestSupport::PrivateSessionBus m_bus;
    TestSupport::ServiceThread m_services;
    StandInInhibitPortal *portal = nullptr;
};

TEST_F(LogoutInhibitorPortalTest, HeldWithTheLogoutFlagAndItsReasonUntilReleased) {
    PortalLogoutInhibitor inhibitor(m_bus.connect());
    const auto count = [&] { return portal->inhibitors().size(); };

    inhibitor.setInhibited(true, QStringLiteral("“Notes” has unsaved changes."));
    ASSERT_TRUE(waitUntil([&] { return !inhibitor.heldHandle().isEmpty(); }));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(portal->inhibitors()[0].flags, 1u) << "the portal's logout flag";
    EXPECT_EQ(portal->inhibitors()[0].reason, QStringLiteral("“Notes” has unsaved changes."));
    EXPECT_EQ(inhibitor.heldHandle(), portal->inhibitors()[0].handle);
    // Held once: asking again with the same reason asks the portal nothing.
    inhibitor.setInhibited(true, QStringLiteral("“Notes” has unsaved changes."));

    // A new reason: the new inhibitor first, then the old one closes.
    inhibitor.setInhibited(true, QStringLiteral("“Notes” and “Plans” have unsaved changes."));
    // The portal's list keeps closed entries, so the count reaches 2 and index 0 is still the
    // first inhibitor. The size test comes first because the new entry must exist before its
    // closing means anything.
    ASSERT_TRUE(waitUntil([&] { return count() == 2 && portal->inhibitors()[0].closed; }));
    EXPECT_FALSE(portal->inhibitors()[1].closed);
    EXPECT_EQ(portal->inhibitors()[1].reason, QStringLiteral("“Notes” and “Plans” have unsaved changes."));

    inhibitor.setInhibited(false, QString());
    // Checked without waiting: a release empties the handle at once, while the portal sees the
    // close later.
    EXPECT_TRUE(inhibitor.heldHandle().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return portal->inhibitors()[1].closed; }));
    EXPECT_EQ(count(), 2);
}

// Released before the portal answered: the inhibitor it hands is closed at once.
TEST_F(LogoutInhibitorPortalTest, AReleaseBeforeTheAnswerClosesWhatComes) {
    PortalLogoutInhibitor inhibitor(m_bus.connect());
    inhibitor.setInhibited(true, QStringLiteral("r"));
    inhibitor.setInhibited(false, QString());
    // The size test also guards the index, since the list is empty until the request arrives.
    ASSERT_TRUE(waitUntil([&] { return portal->inhibitors().size() == 1 && portal->inhibitors()[0].closed; }));
    EXPECT_TRUE(inhibitor.heldHandle().isEmpty());
}

} // namespace
