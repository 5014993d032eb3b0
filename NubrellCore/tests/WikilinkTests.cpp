/*
 * Follows a wikilink from the text to a file. The rewrite turns [[target|label]] into a Markdown
 * link with a corvane-wikilink address, target() reads the note's name back out of such an
 * address, candidateFilenames() lists the names the note may have on disk, and resolve() returns
 * the first one that exists in the given folder. The steps depend on each other: what the rewrite
 * encodes must come back exactly from target(), and the order of the candidates decides which file
 * wins.
 */
#include "MarkdownWikilinkResolver.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct RewriteCase {
    QString line;
    QString rewritten;
};

TEST(WikilinkRewrite, LinesBecomeMarkdownLinks) {
    // The first bar splits target from label, and later bars belong to the label: "a||b" gives the
    // label "|b". A leading bar is passed over, so "|a|b" has the target "a", and an empty label
    // falls back to the target. Blank or unclosed links stay as written. Brackets and backslashes
    // in a label are escaped so they can't end the link text early.
    const RewriteCase cases[] = {
        {QStringLiteral("[[My Note]]"), QStringLiteral("[My Note](corvane-wikilink://My%20Note)")},
        {QStringLiteral("[[Plans|next steps]]"), QStringLiteral("[next steps](corvane-wikilink://Plans)")},
        {QStringLiteral("[[|Shown]]"), QStringLiteral("[Shown](corvane-wikilink://Shown)")},
        {QStringLiteral("[[a||b]]"), QStringLiteral("[|b](corvane-wikilink://a)")},
        {QStringLiteral("[[|a|b]]"), QStringLiteral("[b](corvane-wikilink://a)")},
        {QStringLiteral("[[target|]]"), QStringLiteral("[target](corvane-wikilink://target)")},
        {QStringLiteral("[[ ]] [[]] [[open"), QStringLiteral("[[ ]] [[]] [[open")},
        {QStringLiteral("[[x|a[b]\\c]]"), QStringLiteral("[a\\[b\\]\\\\c](corvane-wikilink://x)")},
        {QStringLiteral("a [[One]] b [[Two|2]] c"),
         QStringLiteral("a [One](corvane-wikilink://One) b [2](corvane-wikilink://Two) c")},
        {QStringLiteral("[[Note#Heading]]"), QStringLiteral("[Note#Heading](corvane-wikilink://Note%23Heading)")},
        {QStringLiteral("[[Café/ü]]"), QStringLiteral("[Café/ü](corvane-wikilink://Caf%C3%A9%2F%C3%BC)")},
        // Parentheses and "&" are encoded so that the link stays one link with its exact target.
        {QStringLiteral("[[a(b]] [[a)b]] [[A&B]]"),
         QStringLiteral("[a(b](corvane-wikilink://a%28b) [a)b](corvane-wikilink://a%29b) [A&B](corvane-wikilink://A%26B)")},
        {QStringLiteral("[[x:y!$'*+,;=~-._[z]]"), QStringLiteral("[x:y!$'*+,;=~-._\\[z](corvane-wikilink://x:y!$'*+,;=~-._[z)")},
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(rewriteWikilinksInLine(c.line).toStdString(), c.rewritten.toStdString()) << c.line.toStdString();
}

TEST(WikilinkRewrite, BacktickFencesAreExemptOthersAreNot) {
    // The rewrite works line by line, so "[[E" and "]]" on separate lines don't make a link. Only
    // backtick fences, indented or not, switch it off; tilde fences and code spans are rewritten.
    // Line ends, including the blank line at the end, must survive.
    const QString text = QStringLiteral("[[A]]\n  ```js\n[[B]]\n```\n~~~\n[[C]]\n~~~\n`[[D]]`\n[[E\n]]\n\n");
    EXPECT_EQ(rewriteWikilinks(text).toStdString(),
              "[A](corvane-wikilink://A)\n  ```js\n[[B]]\n```\n~~~\n[C](corvane-wikilink://C)\n~~~\n`[D](corvane-wikilink://D)`\n[[E\n]]\n\n");
    // An unclosed fence keeps the rest as written.
    EXPECT_EQ(rewriteWikilinks(QStringLiteral("```\n[[A]]")), QStringLiteral("```\n[[A]]"));
}

// An empty target means that the address is not a wikilink or holds no usable name.
struct HrefCase {
    QString href;
    std::optional<QString> target;
};

TEST(WikilinkTarget, ReadsRawHrefText) {
    // The name is what follows "//" up to the next slash, query or fragment, and only then
    // decoded, so %23 gives a # within the name. With nothing there, the path is used without its
    // outer slashes. The scheme ignores letter case but must match in full. A name that is blank
    // after decoding, or whose bytes aren't valid UTF-8 such as %FF, gives no target.
    const HrefCase cases[] = {
        {QStringLiteral("corvane-wikilink://Note"), QStringLiteral("Note")},
        {QStringLiteral("corvane-wikilink://My%20Note"), QStringLiteral("My Note")},
        {QStringLiteral("corvane-wikilink://Caf%C3%A9"), QStringLiteral("Café")},
        {QStringLiteral("corvane-wikilink://x%23y"), QStringLiteral("x#y")},
        {QStringLiteral("corvane-wikilink://a%28b%29%26c"), QStringLiteral("a(b)&c")},
        {QStringLiteral("CORVANE-WIKILINK://Note"), QStringLiteral("Note")},
        {QStringLiteral("corvane-wikilink:///My%20Note/"), QStringLiteral("My Note")},
        {QStringLiteral("corvane-wikilink:Plain"), QStringLiteral("Plain")},
        {QStringLiteral("corvane-wikilink://Note/rest?q#f"), QStringLiteral("Note")},
        {QStringLiteral("corvane-wikilink://%20%20"), std::nullopt},
        {QStringLiteral("corvane-wikilink://"), std::nullopt},
        {QStringLiteral("corvane-wikilink://%FF"), std::nullopt},
        {QStringLiteral("file:///tmp/Note.md"), std::nullopt},
        {QStringLiteral("Note"), std::nullopt},
        {QStringLiteral("corvane-wikilinks://Note"), std::nullopt},
    };
    for (const HrefCase &c : cases)
        EXPECT_EQ(MarkdownWikilinkResolver::target(c.href), c.target) << c.href.toStdString();
}

TEST(WikilinkTarget, ParsedUrlsGiveOnlyThePathForm) {
    // The explicit optional selects the overload for parsed URLs. With an empty host the name sits
    // in the path, where QUrl keeps its letter case.
    EXPECT_EQ(MarkdownWikilinkResolver::target(std::optional<QUrl>(QUrl(QStringLiteral("corvane-wikilink:///My%20Note")))),
              QStringLiteral("My Note"));
    // QUrl has lower-cased the host: the note's name is lost.
    EXPECT_EQ(MarkdownWikilinkResolver::target(std::optional<QUrl>(QUrl(QStringLiteral("corvane-wikilink://Note")))), std::nullopt);
    EXPECT_EQ(MarkdownWikilinkResolver::target(std::optional<QUrl>()), std::nullopt);
    EXPECT_EQ(MarkdownWikilinkResolver::target(std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/a.md")))), std::nullopt);
}

TEST(WikilinkCandidates, OrderedAndWithoutRepeats) {
    using R = MarkdownWikilinkResolver;
    // The trimmed name comes first with both extensions, then a lower-case form with hyphens in
    // place of other characters.
    EXPECT_EQ(R::candidateFilenames(QStringLiteral(" My Note ")),
              (QStringList{"My Note.md", "My Note.markdown", "my-note.md", "my-note.markdown"}));
    EXPECT_EQ(R::candidateFilenames(QStringLiteral("note.md")), (QStringList{"note.md", "note.markdown"}));
    // The extension is recognized in any letter case, so ".MD" isn't extended again; the
    // lower-case names follow. For "note.md" above, the lower-case form repeats the first entry
    // and is listed once.
    EXPECT_EQ(R::candidateFilenames(QStringLiteral("Note.MD")), (QStringList{"Note.MD", "note.md", "note.markdown"}));
    EXPECT_EQ(R::candidateFilenames(QStringLiteral("note")), (QStringList{"note.md", "note.markdown"}));
    EXPECT_EQ(R::candidateFilenames(QStringLiteral(".md")), (QStringList{".md", "md.md", "md.markdown"}));
    // ".2" is not a Markdown extension, so the full name gets one added. The lower-case form is
    // made from the part before the last dot, which leaves "v1".
    EXPECT_EQ(R::candidateFilenames(QStringLiteral("v1.2")), (QStringList{"v1.2.md", "v1.2.markdown", "v1.md", "v1.markdown"}));
    // No letters or digits remain for a lower-case form, so only the written name is tried.
    EXPECT_EQ(R::candidateFilenames(QStringLiteral("!!")), (QStringList{"!!.md", "!!.markdown"}));
    EXPECT_EQ(R::candidateFilenames(QStringLiteral("  ")), QStringList());
}

class WikilinkResolve : public ::testing::Test {
protected:
    // Returns just the file name, to keep the temporary path out of the expectations, and checks
    // on each hit that the file lies directly in the scratch folder.
    std::optional<QString> resolved(const QString &target) {
        const auto url = MarkdownWikilinkResolver::resolve(target, QUrl::fromLocalFile(dir.path()));
        if (!url)
            return std::nullopt;
        EXPECT_EQ(QFileInfo(url->toLocalFile()).absolutePath(), QDir(dir.path()).absolutePath());
        return url->fileName();
    }
    // GoogleTest builds a new fixture for each test, so files written by one test aren't seen by
    // another.
    TestSupport::ScratchDir dir;
};

TEST_F(WikilinkResolve, FirstExistingCandidateInTheFolderItself) {
    dir.write(QStringLiteral("my-note.md"), "x");
    dir.write(QStringLiteral("My Note.markdown"), "x");
    dir.write(QStringLiteral("note-heading.markdown"), "x");
    dir.write(QStringLiteral("sub/Deep.md"), "x");
    // "My Note.md" doesn't exist, so the second candidate is taken, ahead of the existing
    // "my-note.md", which comes third.
    EXPECT_EQ(resolved(QStringLiteral("My Note")), QStringLiteral("My Note.markdown"));
    // The whole target is used as a name, with no split at the #: the lower-case form is
    // "note-heading", and only its .markdown file exists.
    EXPECT_EQ(resolved(QStringLiteral("Note#Heading")), QStringLiteral("note-heading.markdown"));
    // Just the last part of a path counts, for slashes and backslashes alike, so this finds the
    // note in the folder itself and not one in "sub".
    EXPECT_EQ(resolved(QStringLiteral("sub/My Note")), QStringLiteral("My Note.markdown"));
    EXPECT_EQ(resolved(QStringLiteral("other\\my-note")), QStringLiteral("my-note.md"));
    EXPECT_EQ(resolved(QStringLiteral("Deep")), std::nullopt); // subfolders are not searched
    EXPECT_EQ(resolved(QStringLiteral("Missing")), std::nullopt);
    // Nothing is left after the last slash, so there is no name to look for.
    EXPECT_EQ(resolved(QStringLiteral("///")), std::nullopt);
}

TEST_F(WikilinkResolve, LetterCaseFallbackAndWhatCounts) {
    dir.write(QStringLiteral("Note.md"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder.md")));
    // The link's target "gone" is not created, so the link exists but leads nowhere.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("Dangling.md"))));
    // No candidate has this exact spelling, so the folder's entries are compared without regard to
    // letter case, and the name returned is the one on disk.
    EXPECT_EQ(resolved(QStringLiteral("note")), QStringLiteral("Note.md"));
    EXPECT_EQ(resolved(QStringLiteral("NOTE.MD")), QStringLiteral("Note.md"));
    // A directory with a matching name counts as found, while the dangling link below does not.
    EXPECT_EQ(resolved(QStringLiteral("Folder")), QStringLiteral("Folder.md"));
    EXPECT_EQ(resolved(QStringLiteral("Dangling")), std::nullopt);
}

TEST_F(WikilinkResolve, NameWithNulIsRefused) {
    dir.write(QStringLiteral("a.md"), "x");
    // A NUL ends a C string, so a name that holds one could reach the file system cut short.
    EXPECT_EQ(resolved(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), std::nullopt);
    // Decoded from a link, the NUL arrives the same way.
    const auto target = MarkdownWikilinkResolver::target(QStringLiteral("corvane-wikilink://a.md%00x"));
    // Decoding accepts the NUL and the refusal comes from resolve(). Cut at the NUL, this name
    // would be "a.md", which exists, so a hit here would mean that the wrong file was opened.
    ASSERT_TRUE(target);
    EXPECT_EQ(resolved(*target), std::nullopt);
}

} // namespace
