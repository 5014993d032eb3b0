#include "desktop/StartupNotification.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Platform::StartupNotification;

// A launch's id comes from another process and goes into a window property and into a message of
// the protocol's own key=value syntax: only what a launcher writes is taken.
TEST(StartupNotificationTest, TakesOnlyLauncherIdsAndReadsTheirLaunchTime) {
    struct Case {
        QByteArray id;
        bool valid;
        std::optional<std::uint32_t> time;
    };
    const Case cases[] = {
        {"gnome-shell-1234-host-org.example.Corvane-0_TIME4242", true, 4242},
        {"kwin-startup_TIME4294967295", true, 4294967295u},
        {"no-time-at-all", true, std::nullopt},
        {"_TIME4242-not-at-the-end", true, std::nullopt},
        {"too-late_TIME4294967296", true, std::nullopt},
        {"", false, std::nullopt},
        {"with space_TIME1", false, std::nullopt},
        {"with\"quote_TIME1", false, std::nullopt},
        {"with\\backslash_TIME1", false, std::nullopt},
        {"with\nnewline_TIME1", false, std::nullopt},
        {"caf\xc3\xa9_TIME1", false, std::nullopt},
        {QByteArray(194, 'a') + "_TIME1", true, 1},
        {QByteArray(195, 'a') + "_TIME1", false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(StartupNotification::isValidId(c.id), c.valid);
        if (c.valid) {
            EXPECT_EQ(StartupNotification::launchTime(c.id), c.time);
        }
    }
}

} // namespace
