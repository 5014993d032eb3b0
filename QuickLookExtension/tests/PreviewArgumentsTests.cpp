/*
 * Runs PreviewArguments::parse over a table of command lines and compares each result with the
 * local path it should name, or with no result at all. One parameterised test body serves accepted
 * and refused lines alike, and the row's name becomes the test's name.
 */
#include "PreviewArguments.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

struct ArgumentsCase {
    const char *name;
    QStringList arguments;
    std::optional<QString> path; // absent: usage
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const ArgumentsCase &c, std::ostream *os) { *os << c.name; }

class Arguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(Arguments, TakeOneFile) {
    const auto &c = GetParam();
    const auto url = PreviewArguments::parse(c.arguments);
    // Stops on a mismatch, so the expected path below is read only when the row has one.
    ASSERT_EQ(url.has_value(), c.path.has_value());
    if (url) {
        EXPECT_TRUE(url->isLocalFile());
        EXPECT_EQ(url->toLocalFile(), *c.path);
    }
}

// Relative rows are built from the working directory, so it must not change before the tests run.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Arguments,
    testing::Values(ArgumentsCase{"AbsolutePath", {"/tmp/a b/Notes.md"}, "/tmp/a b/Notes.md"},
                    ArgumentsCase{"RelativePath", {"docs/Notes.md"}, QDir::currentPath() + "/docs/Notes.md"},
                    ArgumentsCase{"AfterDoubleDash", {"--", "-odd.md"}, QDir::currentPath() + "/-odd.md"},
                    ArgumentsCase{"FileUri", {"file:///tmp/My%20Notes/%C3%BC.md"}, "/tmp/My Notes/ü.md"},
                    ArgumentsCase{"FileUriWithLiteralSpace", {"file:///tmp/My Notes/a.md"}, "/tmp/My Notes/a.md"},
                    ArgumentsCase{"FileUriLocalhost", {"file://localhost/tmp/x.md"}, "/tmp/x.md"},
                    ArgumentsCase{"PathWithColon", {"/tmp/a:b.md"}, "/tmp/a:b.md"},
                    ArgumentsCase{"None", {}, std::nullopt},
                    ArgumentsCase{"OnlyDoubleDash", {"--"}, std::nullopt},
                    ArgumentsCase{"Two", {"a.md", "b.md"}, std::nullopt},
                    ArgumentsCase{"Empty", {""}, std::nullopt},
                    ArgumentsCase{"WebUri", {"https://example.org/x.md"}, std::nullopt},
                    ArgumentsCase{"RemoteFileUri", {"file://server/share/x.md"}, std::nullopt},
                    ArgumentsCase{"SmbUri", {"smb://server/x.md"}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
