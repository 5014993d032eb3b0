/*
 * Checks that registered defaults fill in for missing keys in memory, while a stored value wins
 * and the file stays as it was.
 */
#include "app/NubrellApp.h"

#include "TestSupport.h"
#include "foundation/UserDefaults.h"

namespace {

TEST(DefaultsTest, RegisteredDefaultsNeverOverwriteAStoredValueAndWriteNothing) {
    TestSupport::ScratchDir dir;
    const QString file = dir.filePath("defaults.json");
    {
        // The inner scope ends this store before the file is opened again, so the false below
        // comes from disk.
        Platform::UserDefaults stored(file);
        ASSERT_TRUE(stored.setValue("ScratchpadHotKeyEnabled", false));
    }
    Platform::UserDefaults defaults(file);
    NubrellApp::registerDefaults(defaults);
    EXPECT_FALSE(defaults.boolForKey("ScratchpadHotKeyEnabled"));
    EXPECT_EQ(defaults.stringForKey("ScratchpadHotKey"), QString("commandShiftM"));
    EXPECT_TRUE(defaults.boolForKey("OpenPreviewLinksExternally"));
    EXPECT_FALSE(defaults.objectForKey("ScratchpadHotKeyRegistrationStatus").isValid());
    // A fresh store without registered defaults shows what the file itself holds.
    Platform::UserDefaults readBack(file);
    EXPECT_FALSE(readBack.objectForKey("ScratchpadHotKey").isValid());
    EXPECT_FALSE(readBack.objectForKey("OpenPreviewLinksExternally").isValid());
}

} // namespace
