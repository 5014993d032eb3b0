/*
 * Tests the two decisions about links in a rendered document: what a clicked link does, and
 * whether any other navigation may load. An address is first classified by a PageUrlMapping, which
 * knows the view's name, the document's folder and the number of the page now loaded; the policy
 * then works from that classification. Clicks can scroll within the page, open a Markdown file,
 * hand an address to the outside, beep or do nothing. Other navigations may load just the current
 * page of this view. The tables give addresses in the form the page would report them.
 */
#include "document/DocumentLinkPolicy.h"

#include "TestSupport.h"
#include "web/PageUrlMapping.h"

namespace {

using Action = DocumentLinkPolicy::Decision::Action;
using Decision = DocumentLinkPolicy::Decision;

// The policy resolves wikilinks in the document's folder: a folder with one note, and a folder
// whose name looks like a note.
class DocumentLinkPolicyTest : public testing::Test {
protected:
    void SetUp() override {
        dir.write("notes/Plans.md", "# Plans\n");
        dir.write("notes/other.md", "# Other\n");
        // A folder with a note's name and extension: the wikilink to it must beep, so finding the
        // name is not enough, it has to be a file.
        QDir(dir.path()).mkpath("notes/Folder.md");
        folder = QDir(dir.filePath("notes")).absolutePath();
    }
    // Page number 3 of view-7. The same number stands in page(), so an address with g=2 counts as
    // an older page and one with view-8 as another view's.
    Platform::PageUrlMapping mapping() const { return Platform::PageUrlMapping("view-7", folder, 3); }
    QString page() const { return "corvane-page://view-7" + folder + "/?g=3"; }
    // Relative links arrive already resolved against the page's address, so a link to other.md
    // comes as the folder's address followed by other.md.
    QString inFolder(const QString &relative) const { return "corvane-page://view-7" + folder + "/" + relative; }
    QUrl file(const QString &relative) const { return QUrl::fromLocalFile(folder + "/" + relative); }
    // Runs both steps as one. Without a folder the policy gets none, although the mapping still
    // knows it, which isolates the policy's own handling of a missing folder.
    Decision decide(const QString &href, bool openExternally = true, bool hasFolder = true) const {
        return DocumentLinkPolicy::decideLinkActivation(
            mapping().classify(href),
            hasFolder ? std::optional<QUrl>(QUrl::fromLocalFile(folder + "/")) : std::nullopt, openExternally);
    }

    TestSupport::ScratchDir dir;
    QString folder;
};

TEST_F(DocumentLinkPolicyTest, LinkActivations) {
    struct Row {
        const char *name;
        QString href;
        bool openExternally;
        Decision expected;
    };
    // Neither result carries a URL; beep differs from nothing in telling the user that a wikilink
    // found no note.
    const Decision nothing{Action::nothing, {}};
    const Decision beep{Action::beep, {}};
    // A fragment decides within the page: #intro is allowed, a bare # is not. For Markdown files
    // the fragment is dropped, so other.md#part opens other.md. Files such as other note.md are
    // never created here, so the decision rests on the extension and not on existence, unlike a
    // wikilink, which must find a note. Web and mail addresses also need openExternally, and the
    // remaining schemes give nothing even with it.
    const Row rows[] = {
        {"anchor of this page", page() + "#intro", true, {Action::allow, {}}},
        {"this page, empty fragment", page() + "#", true, nothing},
        {"this page, no fragment", page(), true, nothing},
        {"anchor of an older page", inFolder("?g=2#intro"), true, nothing},
        {"wikilink to a note", "corvane-wikilink://Plans", true, {Action::openLinkedDocument, file("Plans.md")}},
        {"wikilink, other case", "corvane-wikilink://plans", true, {Action::openLinkedDocument, file("Plans.md")}},
        {"wikilink to no note", "corvane-wikilink://Missing%20Note", true, beep},
        {"wikilink to a folder", "corvane-wikilink://Folder", true, beep},
        {"relative Markdown file", inFolder("other.md"), true, {Action::openLinkedDocument, file("other.md")}},
        {"with empty fragment", inFolder("other.md#"), true, {Action::openLinkedDocument, file("other.md")}},
        {"with a fragment", inFolder("other.md#part"), true, {Action::openLinkedDocument, file("other.md")}},
        {"upper-case extension", inFolder("Other.MD"), true, {Action::openLinkedDocument, file("Other.MD")}},
        {"escaped space", inFolder("other%20note.md"), true, {Action::openLinkedDocument, file("other note.md")}},
        {"dot segments", inFolder("sub/../other.mkdn"), true, {Action::openLinkedDocument, file("other.mkdn")}},
        {"file URL of a note", "file:///tmp/x.markdown", true,
         {Action::openLinkedDocument, QUrl::fromLocalFile("/tmp/x.markdown")}},
        {"picture", inFolder("picture.png"), true, nothing},
        {"PDF", inFolder("report.pdf"), true, nothing},
        {"local web page", inFolder("page.html"), true, nothing},
        {"local web page with fragment", inFolder("page.html#a"), true, nothing},
        {"file URL with fragment", "file:///etc/passwd#x", true, nothing},
        {"about with fragment", "about:blank#x", true, nothing},
        {"https, allowed", "https://example.org/a#b", true,
         {Action::openExternal, QUrl("https://example.org/a#b")}},
        {"http, allowed", "http://example.org/", true, {Action::openExternal, QUrl("http://example.org/")}},
        {"upper-case scheme", "HTTPS://example.org/", true, {Action::openExternal, QUrl("https://example.org/")}},
        {"mail, allowed", "mailto:a@example.org", true, {Action::openExternal, QUrl("mailto:a@example.org")}},
        {"https, not allowed", "https://example.org/", false, nothing},
        {"mail, not allowed", "mailto:a@example.org", false, nothing},
        {"ftp", "ftp://example.org/x", true, nothing},
        {"javascript", "javascript:alert(1)", true, nothing},
        {"data", "data:text/html,<p>x</p>", true, nothing},
        {"ssh", "ssh://host", true, nothing},
        {"no URL", "", true, nothing},
    };
    for (const Row &row : rows)
        EXPECT_EQ(decide(row.href, row.openExternally), row.expected) << row.name;
}

TEST_F(DocumentLinkPolicyTest, AnUnsavedDocumentBeepsAtWikilinksAndResolvesNoFiles) {
    // No folder means the document has no place on disk. Its page address is then the view's name
    // with a bare slash, and the page number is 1.
    const Platform::PageUrlMapping unsaved("view-7", std::nullopt, 1);
    const auto decideUnsaved = [&](const QString &href) {
        return DocumentLinkPolicy::decideLinkActivation(unsaved.classify(href), std::nullopt, true);
    };
    EXPECT_EQ(decideUnsaved("corvane-wikilink://Plans"), (Decision{Action::beep, {}}));
    EXPECT_EQ(decideUnsaved("corvane-page://view-7/other.md"), (Decision{Action::nothing, {}}));
    EXPECT_EQ(decideUnsaved("corvane-page://view-7/?g=1#x"), (Decision{Action::allow, {}}));
    // Plans.md does exist in the fixture's folder, so the beep comes from the folder being
    // withheld and not from a failed search.
    EXPECT_EQ(decide("corvane-wikilink://Plans", true, false), (Decision{Action::beep, {}}));
}

TEST_F(DocumentLinkPolicyTest, OtherNavigationsLoadOnlyThePageTheViewLoaded) {
    struct Row {
        const char *name;
        bool linkClicked;
        QString url;
        bool allowed;
    };
    // The same address gives different answers: the page with #x may load by itself, but not as a
    // link click, since clicks go through the other decision. Files of the document's own folder
    // are refused too, so a refresh inside the page cannot replace it.
    const Row rows[] = {
        {"the page", false, page(), true},
        {"the page with a fragment", false, page() + "#x", true},
        {"a link click to the page", true, page() + "#x", false},
        {"an older page (Back)", false, inFolder("?g=2"), false},
        {"a file of the folder (refresh)", false, inFolder("evil.html"), false},
        {"a file URL", false, "file:///etc/passwd", false},
        {"about:blank", false, "about:blank", false},
        {"a web page (form)", false, "https://example.org/", false},
        {"data", false, "data:text/html,x", false},
        {"another view's page", false, "corvane-page://view-8" + folder + "/?g=3", false},
        {"no URL", false, "", false},
    };
    // The text is turned into a QUrl first, as a navigation supplies one; the last row therefore
    // classifies an empty QUrl.
    for (const Row &row : rows)
        EXPECT_EQ(DocumentLinkPolicy::decideNavigation(row.linkClicked, mapping().classify(QUrl(row.url))), row.allowed)
            << row.name;
}

} // namespace
