/*
 * Checks both directions of the page URL mapping: building the URL a page is loaded under, and
 * classifying a link met in that page as absent, this page, a file or something else. The first
 * test compares built URLs directly. The second runs once per table row, each time with a fresh
 * mapping for view-3 at generation 5, so the rows share no state that changes. Expected URLs are
 * written fully encoded, so a change in escaping shows up as a failure.
 */
#include "web/PageUrlMapping.h"

#include <gtest/gtest.h>

using Platform::PageTarget;
using Platform::PageUrlMapping;
using Kind = PageTarget::Kind;

namespace {

// The folder path ends in exactly one slash whether or not it was given with one, so that relative
// links resolve inside the folder. No folder and the root folder both give the path "/", so the
// URL alone does not tell them apart.
TEST(PageUrl, CarriesViewFolderAndGeneration) {
    EXPECT_EQ(PageUrlMapping("view-3", QString("/home/u/My Notes/ü"), 7).pageUrl().toString(QUrl::FullyEncoded),
              "corvane-page://view-3/home/u/My%20Notes/%C3%BC/?g=7");
    EXPECT_EQ(PageUrlMapping("view-3", std::nullopt, 1).pageUrl().toString(QUrl::FullyEncoded),
              "corvane-page://view-3/?g=1");
    EXPECT_EQ(PageUrlMapping("view-3", QString("/home/u/docs/"), 2).pageUrl().toString(QUrl::FullyEncoded),
              "corvane-page://view-3/home/u/docs/?g=2");
    EXPECT_EQ(PageUrlMapping("view-3", QString("/"), 2).pageUrl().toString(QUrl::FullyEncoded),
              "corvane-page://view-3/?g=2");
}

struct MappingCase {
    const char *name;
    std::optional<QString> folder;
    QString href;
    Kind kind;
    QString url; // expected URL, fully encoded
};
// GoogleTest finds this overload by argument type and prints the row's name in a failure instead
// of a dump of the struct's bytes.
void PrintTo(const MappingCase &c, std::ostream *os) { *os << c.name; }

class Classify : public testing::TestWithParam<MappingCase> {};

TEST_P(Classify, MapsPageUrlsBackToFiles) {
    const auto &c = GetParam();
    const PageUrlMapping mapping("view-3", c.folder, 5);
    const PageTarget fromText = mapping.classify(c.href);
    EXPECT_EQ(fromText.kind, c.kind);
    EXPECT_EQ(fromText.url.toString(QUrl::FullyEncoded).toStdString(), c.url.toStdString());
    EXPECT_EQ(fromText.raw, c.href);
    // The QUrl overload is compared only where the text parses. An invalid text has no usable QUrl
    // form, and then only raw still carries what the page wrote.
    if (QUrl(c.href).isValid() && !c.href.isEmpty()) {
        const PageTarget fromUrl = mapping.classify(QUrl(c.href));
        EXPECT_EQ(fromUrl.kind, c.kind);
        EXPECT_EQ(fromUrl.url, fromText.url);
    }
}

// The space makes the rows exercise percent-encoding in both directions.
const QString docs = "/home/u/My Notes";

// With the mapping at generation 5, "?g=5" is this page with or without a fragment, while "?g=4"
// is other and keeps its page-scheme URL. A path without the query stands for a file even when it
// is the page's own folder, and the resulting file URL loses the trailing slash. Mapping to a file
// also needs a folder and the mapping's own view name as host.
INSTANTIATE_TEST_SUITE_P(
    Targets, Classify,
    testing::Values(
        MappingCase{"Empty", docs, "", Kind::absent, ""},
        MappingCase{"ThisPage", docs, "corvane-page://view-3/home/u/My%20Notes/?g=5", Kind::thisPage,
                    "corvane-page://view-3/home/u/My%20Notes/?g=5"},
        MappingCase{"ThisPageWithFragment", docs, "corvane-page://view-3/home/u/My%20Notes/?g=5#intro",
                    Kind::thisPage, "corvane-page://view-3/home/u/My%20Notes/?g=5#intro"},
        MappingCase{"OlderGeneration", docs, "corvane-page://view-3/home/u/My%20Notes/?g=4", Kind::other,
                    "corvane-page://view-3/home/u/My%20Notes/?g=4"},
        MappingCase{"OtherView", docs, "corvane-page://view-9/home/u/My%20Notes/other.md", Kind::other,
                    "corvane-page://view-9/home/u/My%20Notes/other.md"},
        MappingCase{"SiblingFile", docs, "corvane-page://view-3/home/u/My%20Notes/other%20note.md", Kind::file,
                    "file:///home/u/My%20Notes/other%20note.md"},
        MappingCase{"FileWithFragment", docs, "corvane-page://view-3/home/u/My%20Notes/other.md#intro", Kind::file,
                    "file:///home/u/My%20Notes/other.md#intro"},
        MappingCase{"FileWithEmptyFragment", docs, "corvane-page://view-3/home/u/My%20Notes/other.md#", Kind::file,
                    "file:///home/u/My%20Notes/other.md#"},
        MappingCase{"FolderWithoutQuery", docs, "corvane-page://view-3/home/u/My%20Notes/", Kind::file,
                    "file:///home/u/My%20Notes"},
        MappingCase{"NoFolderMapsToNoFile", std::nullopt, "corvane-page://view-3/other.md", Kind::other,
                    "corvane-page://view-3/other.md"},
        MappingCase{"NoFolderPage", std::nullopt, "corvane-page://view-3/?g=5#top", Kind::thisPage,
                    "corvane-page://view-3/?g=5#top"},
        MappingCase{"FileScheme", docs, "file:///etc/passwd#x", Kind::other, "file:///etc/passwd#x"},
        MappingCase{"Web", docs, "https://example.org/a#b", Kind::other, "https://example.org/a#b"},
        MappingCase{"WikilinkHostFormKeepsRawText", docs, "corvane-wikilink://My%20Note", Kind::other, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
