/*
 * Runs a table of names through deletingPathExtension: the last extension goes, so a.b.md gives
 * a.b, but a leading dot starts a name, and dots in folder names don't count.
 */
#include "foundation/PathNames.h"

#include <gtest/gtest.h>

namespace {

TEST(DeletingPathExtension, FollowsFoundationsRule) {
    const std::pair<const char *, const char *> cases[] = {
        {"Notes.md", "Notes"}, {"a.b.md", "a.b"}, {"Notes", "Notes"},     {".md", ".md"},
        {".hidden.md", ".hidden"}, {"Notes.Markdown", "Notes"}, {"a.", "a"}, {"", ""},
        {"a/b.md", "a/b"}, {"a.d/b", "a.d/b"}, {"a/.md", "a/.md"}, {"x.y/z.md", "x.y/z"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(Platform::deletingPathExtension(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

} // namespace
