/*
 * Checks the table of navigation decisions without a web engine. Each row's address is classified
 * by a fixed page mapping, and the policy's answer for that class and kind of navigation is
 * compared with the expected one. The rows use the forms in which the bridge and the engine report
 * addresses, so they also pin how the mapping sorts them.
 */
#include "PreviewLinkPolicy.h"

#include "web/PageUrlMapping.h"

#include <gtest/gtest.h>

namespace {

using Navigation = PreviewLinkPolicy::Navigation;
using Decision = PreviewLinkPolicy::Decision;

// The mapping stands for view "view-1" showing its fourth page, with /home/u/notes as the folder.
// The address below is that page's own; another view name or another "g" value is no longer this
// page.
const Platform::PageUrlMapping mapping("view-1", QString("/home/u/notes"), 4);
const QString page = "corvane-page://view-1/home/u/notes/?g=4";

struct PolicyRow {
    const char *name;
    Navigation navigation;
    QString href; // as the bridge or the engine reports it
    Decision expected;
};
void PrintTo(const PolicyRow &row, std::ostream *os) { *os << row.name; }

class PreviewPolicy : public testing::TestWithParam<PolicyRow> {};

TEST_P(PreviewPolicy, Decides) {
    const PolicyRow &row = GetParam();
    EXPECT_EQ(PreviewLinkPolicy::decide(row.navigation, mapping.classify(row.href)), row.expected);
}

constexpr Decision allow{true, false};
constexpr Decision cancel{false, false};
// Expected for every refused link activation, web and mail links included. Following is harmless
// there, because the controller drops an href that has no wikilink target.
constexpr Decision cancelAndFollow{false, true};

// For a link the fragment decides, but only on the current page: "?g=4#intro" is a jump and loads,
// while "?g=4" and "?g=4#" are refused because they would load the page again. "?g=3#intro" has a
// fragment too, yet belongs to an older page. For other navigations the current page is allowed
// with or without a fragment, since the controller's own load arrives that way.
INSTANTIATE_TEST_SUITE_P(
    Rows, PreviewPolicy,
    testing::Values(
        // Link activations: only a jump within this page loads.
        PolicyRow{"LinkToAnchorOfThisPage", Navigation::linkActivated, page + "#intro", allow},
        PolicyRow{"LinkToThisPageWithoutFragment", Navigation::linkActivated, page, cancelAndFollow},
        PolicyRow{"LinkToThisPageWithEmptyFragment", Navigation::linkActivated, page + "#", cancelAndFollow},
        PolicyRow{"Wikilink", Navigation::linkActivated, "corvane-wikilink://My%20Note", cancelAndFollow},
        PolicyRow{"WebLinkWithFragment", Navigation::linkActivated, "https://example.org/a#b", cancelAndFollow},
        PolicyRow{"MailLink", Navigation::linkActivated, "mailto:a@example.org", cancelAndFollow},
        PolicyRow{"OtherFileWithEmptyFragment", Navigation::linkActivated,
                  "corvane-page://view-1/home/u/notes/other.md#", cancelAndFollow},
        // Mend: a fragment no longer lets a link load another file or a blank page.
        PolicyRow{"OtherFileWithFragment", Navigation::linkActivated,
                  "corvane-page://view-1/home/u/notes/evil.html#a", cancelAndFollow},
        PolicyRow{"FileUrlWithFragment", Navigation::linkActivated, "file:///etc/passwd#x", cancelAndFollow},
        PolicyRow{"AboutBlankWithFragment", Navigation::linkActivated, "about:blank#x", cancelAndFollow},
        PolicyRow{"OlderPageWithFragment", Navigation::linkActivated,
                  "corvane-page://view-1/home/u/notes/?g=3#intro", cancelAndFollow},
        PolicyRow{"NoUrl", Navigation::linkActivated, "", cancelAndFollow},
        // Other navigations: only the page the controller loaded.
        PolicyRow{"LoadOfThePage", Navigation::other, page, allow},
        PolicyRow{"ThePageWithFragment", Navigation::other, page + "#x", allow},
        PolicyRow{"Absent", Navigation::other, "", cancel},
        PolicyRow{"WebUrl", Navigation::other, "https://example.org/", cancel},
        // Mend: no file URL, page-scheme file or older page loads (meta refresh, Back).
        PolicyRow{"FileUrl", Navigation::other, "file:///home/u/notes/evil.html", cancel},
        PolicyRow{"RefreshToSiblingPage", Navigation::other, "corvane-page://view-1/home/u/notes/evil.html", cancel},
        PolicyRow{"OlderGeneration", Navigation::other, "corvane-page://view-1/home/u/notes/?g=3", cancel},
        PolicyRow{"OtherView", Navigation::other, "corvane-page://view-2/home/u/notes/?g=4", cancel},
        PolicyRow{"DataUrl", Navigation::other, "data:text/html,<p>x</p>", cancel}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
