/*
 * Feeds argument lists to the command-line parser, with /home/u/work as the working directory, and
 * compares the local paths it returns, order included.
 */
#include "app/CommandLineFiles.h"

#include "TestSupport.h"

namespace {

TEST(CommandLineFilesTest, TakesPathsAndFileUrisInOrderAndLeavesOutTheRest) {
    struct Case {
        const char *name;
        QStringList arguments;
        QStringList paths;
    };
    // A relative path is joined to the working directory and then tidied: "../x/./a.md" becomes
    // /home/u/x/a.md. After "--", arguments are taken as plain paths, so "-odd.md" is no option
    // and "https:x.md" no web address. Extensions are not filtered at this stage.
    const Case cases[] = {
        {"relative and absolute", {"notes.md", "/tmp/b.markdown"}, {"/home/u/work/notes.md", "/tmp/b.markdown"}},
        {"dot segments", {"../x/./a.md"}, {"/home/u/x/a.md"}},
        {"file URI", {"file:///tmp/My%20Notes/a.md"}, {"/tmp/My Notes/a.md"}},
        {"file URI on localhost", {"file://localhost/tmp/a.md"}, {"/tmp/a.md"}},
        {"file URI of another host", {"file://elsewhere/tmp/a.md"}, {}},
        {"web and other URIs", {"https://example.org/a.md", "mailto:a@example.org", "smb://h/a.md"}, {}},
        {"options", {"--verbose", "-x", "a.md"}, {"/home/u/work/a.md"}},
        {"after --", {"--", "-odd.md", "https:x.md"}, {"/home/u/work/-odd.md", "/home/u/work/https:x.md"}},
        {"other extensions kept for the delegate", {"a.txt", "README"}, {"/home/u/work/a.txt", "/home/u/work/README"}},
        {"empty", {""}, {}},
    };
    for (const Case &c : cases) {
        QStringList paths;
        for (const QUrl &url : CommandLineFiles::parse(c.arguments, "/home/u/work"))
            paths.append(url.toLocalFile());
        EXPECT_EQ(paths, c.paths) << c.name;
    }
}

} // namespace
