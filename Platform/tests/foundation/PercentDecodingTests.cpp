/*
 * Checks percentDecoded against a table in which one bad escape fails the whole text.
 */
#include "TestSupport.h"
#include "foundation/PercentDecoding.h"

namespace {

// One rule for wikilink targets, workspace links and exported image sources.
TEST(PercentDecoding, IsStrict) {
    // Correct hex is not enough: %FF and a lone %C3 decode to bytes that are not UTF-8. A byte
    // order mark is kept as a character.
    const std::vector<std::pair<const char *, std::optional<QString>>> cases{
        {"Plan%20Q3.md", QStringLiteral("Plan Q3.md")},
        {"caf%C3%A9", QStringLiteral("café")},
        {"caf%c3%a9", QStringLiteral("café")},
        {"plain", QStringLiteral("plain")},
        {"", QString()},
        {"%EF%BB%BFx", QStringLiteral("\uFEFFx")},
        {"Plan%2.md", std::nullopt},
        {"%zz", std::nullopt},
        {"end%", std::nullopt},
        {"end%4", std::nullopt},
        {"%FF", std::nullopt},
        {"%C3", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(Platform::percentDecoded(QString::fromUtf8(text)), expected) << text;
}

} // namespace
