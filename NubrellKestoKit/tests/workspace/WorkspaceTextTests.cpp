/*
 * Checks the text functions behind the workspace: folding, excerpts, titles, tags, link keys,
 * search queries and outgoing links. Most of it is tables of input and expected output run through
 * one call. Two tests instead compare a fast path with a simpler reference on random text:
 * normalize() and normalizeUtf8() with foldWhole(), and plainExcerpt() with excerpt(). Folding
 * comes first because later expectations, such as those for link keys and query terms, are in
 * folded form.
 */
#include "TestSupport.h"
#include "TestSupport.h"
#include "workspace/SearchQuery.h"
#include "workspace/WorkspaceLinks.h"
#include "workspace/WorkspaceText.h"

#include <random>

namespace {

using namespace WorkspaceText;

QString u8(const char *s) { return QString::fromUtf8(s); }

TEST(WorkspaceText, NormalizeFoldsCaseDiacriticsAndWidth) {
    const std::vector<std::pair<const char *, const char *>> cases{
        {"Ångström", "angstrom"},
        {"ANGSTROM", "angstrom"},
        {"ＡＢＣ", "abc"},
        {"Résumé", "resume"},
        {"Cafe\xCC\x81", "cafe"},            // decomposed accent
        {"İstanbul", "istanbul"},            // no Turkish folding
        {"\xEF\xBD\xB6\xEF\xBE\x9E", "カ"}, // halfwidth ｶﾞ: width first, then the mark goes
        {"a\r\nB\u2028C", "a\r\nb\u2028c"},  // newline characters stay
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(normalize(u8(in)), u8(out)) << in;
}

// The folding as defined, applied to the whole text at once.
QString foldWhole(const QString &text) {
    // Width goes first, and only for characters tagged wide or narrow, so other compatibility
    // characters keep their form. A halfwidth voicing mark has to become a combining mark here, or
    // the next step would not strip it.
    QString widened;
    for (char32_t c : text.toUcs4()) {
        const auto tag = QChar::decompositionTag(c);
        widened += (tag == QChar::Wide || tag == QChar::Narrow) ? QChar::decomposition(c) : QString::fromUcs4(&c, 1);
    }
    // Form D separates a letter from its accents, so é becomes e and U+0301 and the mark can be
    // dropped. Spacing marks are of another category and stay.
    QString stripped;
    for (char32_t c : widened.normalized(QString::NormalizationForm_D).toUcs4()) {
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            stripped += QString::fromUcs4(&c, 1);
    }
    // Form C joins again what form D took apart but the filter left in place, such as the parts of
    // a Hangul syllable.
    return stripped.normalized(QString::NormalizationForm_C).toCaseFolded().toLower();
}

TEST(WorkspaceText, PiecewiseFoldingEqualsFoldingTheWholeText) {
    // normalize() folds only the non-ASCII stretches, normalizeUtf8() does the same on bytes.
    const QStringList pieces{"a", "Z", "\n", "\r", "=", "é", "e\u0301", "\u0301", "\u0338", "\uFEFF", "ｶ", "ﾞ",
                             "한", "\u1100", "\u1161", "\u11A8", "\u0B47", "\u0B3E", "İ", "ß", "😀", "Ａ", " ",
                             "\u3000", "Å", "\u212B"};
    std::mt19937 random(7);
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    // Up to eleven pieces are joined, so sequences that belong together can meet at a seam: U+0301
    // may follow the ASCII letter a, and U+1100 with U+1161 composes to one syllable. Folding
    // piece by piece must still equal folding the whole.
    for (int i = 0; i < 20000; ++i) {
        QString text;
        for (int n = int(random() % 12); n > 0; --n)
            text += pieces[pick(random)];
        const QString expected = foldWhole(text);
        ASSERT_EQ(normalize(text), expected) << text.toStdString();
        ASSERT_EQ(normalizeUtf8(text.toUtf8()), expected.toUtf8()) << text.toStdString();
    }
}

TEST(WorkspaceText, ExcerptCleansAndCuts) {
    // One visible character made of three emoji and two joiners, eight UTF-16 units in all, so a
    // limit counted in units would cut inside it.
    const QString family = u8("👨‍👩‍👧");
    // The number is the limit in graphemes, applied to the cleaned text. Markup turns into a
    // space, hence the gap in "that ."; an unclosed fence loses its backticks but keeps its text.
    // In the case of 400 times "# é", the limit of 220 takes 110 pairs of é and space, the last
    // space is dropped and the ellipsis added.
    const std::vector<std::tuple<QString, int, QString>> cases{
        {"# Plan\n\nSee **this** and `that`.", 220, "Plan See this and that ."},
        {"Text ```code\nblock``` after", 220, "Text after"},
        {"Never ```closed\nfence", 220, "Never closed fence"},
        {"![alt](pic.png) and [link](x.md)", 220, "alt and link"},
        {"Go to [[Plans/Q3|next quarter]] now", 220, "Go to Plans/Q3 now"},
        {"a\u00A0\u00A0b\u2028c", 220, "a b c"},
        {QString(220, u'x'), 220, QString(220, u'x')},
        {QString(221, u'x'), 220, QString(220, u'x') + u8("…")},
        {QString(219, u'x') + " y", 220, QString(219, u'x') + u8("…")}, // trailing space of the cut dropped
        {family + u8("é") + u8("x"), 2, family + u8("é…")},              // cut by graphemes, not units
        {u8("👍🏽👍🏽👍🏽"), 2, u8("👍🏽👍🏽…")},                           // a skin tone stays with its hand
        {u8("ab😀🇩🇪"), 4, u8("ab😀🇩🇪")},                                  // a flag after an emoji is one character
        {u8("ab😀🇩🇪"), 3, u8("ab😀…")},                                   // and is cut whole, never half
        {u8("😀🇩🇪🇫🇷x"), 3, u8("😀🇩🇪🇫🇷…")},                               // two flags in a row pair up
        {QString(300, u'a') + u8("😀🇩🇪"), 302, QString(300, u'a') + u8("😀🇩🇪")}, // beyond the first window
        {u8("é ").repeated(600), 220, u8("é ").repeated(110).chopped(1) + u8("…")},
        {u8("# é").repeated(400), 220, (u8("é ").repeated(110)).chopped(1) + u8("…")},
        {"e" + QString(2000, QChar(0x0301)), 220, "e" + QString(2000, QChar(0x0301))}, // one long character
        {"", 220, ""},
    };
    for (const auto &[text, limit, expected] : cases)
        EXPECT_EQ(excerpt(text, limit), expected) << text.toStdString();
}

TEST(WorkspaceText, PlainExcerptEqualsTheExcerptWhereItAnswers) {
    // Random ASCII over the characters the excerpt treats specially; a plain excerpt must be
    // the excerpt whenever it answers, and answer for every text without "[[", "](" and "```".
    const QByteArray alphabet("ab #>*_`~-\t\n\r\x0b\f[]()!|x");
    std::mt19937 random(11);
    int answered = 0;
    for (int i = 0; i < 40000; ++i) {
        QByteArray text;
        for (int n = int(random() % 30); n > 0; --n)
            text += alphabet[qsizetype(random() % size_t(alphabet.size()))];
        // Limits run from 0 to 11 and texts up to 29 characters, so both cut and uncut excerpts
        // occur, the limit 0 included.
        const int limit = int(random() % 12);
        const auto plain = plainExcerpt(text, limit);
        // These three sequences may start a link or a fence, which the plain path leaves to
        // excerpt() by returning no value.
        const bool special = text.contains("[[") || text.contains("](") || text.contains("```");
        ASSERT_EQ(plain.has_value(), !special) << text.constData();
        if (plain) {
            ++answered;
            ASSERT_EQ(*plain, excerpt(QString::fromLatin1(text), limit)) << text.constData() << " limit " << limit;
        }
    }
    // Keeps the test from passing without having compared enough excerpts.
    EXPECT_GT(answered, 1000);
    EXPECT_FALSE(plainExcerpt("caf\xC3\xA9", 10)); // not ASCII
}

TEST(WorkspaceText, TitleIsTheFirstHeadingOfTheFirst80Lines) {
    // A heading needs exactly one # followed by white space and some text, so ##Plan, ## Plan and
    // #Plan are passed over, as is a # with nothing but spaces after it. Without a heading the
    // fallback is used with its hyphens turned into spaces.
    const std::vector<std::tuple<QString, QString>> cases{
        {"#  Weekly review  \nbody", "Weekly review"},
        {"intro\n\t# Indented\n", "Indented"},
        {"##Plan\n## Plan\n#Plan\n", "fallback name"},
        {"# \n#   \n# Second", "Second"},
        {"# T #", "T #"},
        {"Title\n=====\n", "fallback name"},                       // setext is not looked at
        {"---\ntitle: Front\n---\n", "fallback name"},            // nor front matter
        {QString("x\n").repeated(80) + "# Late", "fallback name"}, // line 81
        {QString("x\n").repeated(79) + "# In", "In"},              // line 80
        {QString("\r\n").repeated(40) + "# CRLF", "fallback name"}, // CR LF counts two lines
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(title(text, "fallback-name"), expected) << text.left(40).toStdString();
    // Hyphens become spaces in the fallback, while underscores stay.
    EXPECT_EQ(title("", "2024-05-01-standup"), "2024 05 01 standup");
    EXPECT_EQ(title("", "snake_case"), "snake_case");
}

TEST(WorkspaceText, TagsAreFoundAnywhereLowerCasedAndSorted) {
    // A # right after a letter, digit or underscore starts no tag, while a second # may precede
    // one. Code blocks and front matter are searched too, so the colour #FFF counts. Sorting goes
    // by character code, which puts z before ä.
    const std::vector<std::pair<const char *, QStringList>> cases{
        {"Plan #Work and #work, see #ops/oncall", {"ops/oncall", "work"}},
        {"issue#12 and a_#x", {}},
        {"# Heading", {}},
        {"##Draft", {"draft"}},
        {"---\ntags: #front\n---\n```\n#code\n```\ncolor: #FFF;", {"code", "fff", "front"}},
        {"#Ü #ä #z", {"z", "ä", "ü"}},
        {"#élan #日本", {"élan", "日本"}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(tags(u8(text)), expected) << text;
}

TEST(WorkspaceText, LinkKeysAreLexicalAndFolded) {
    // What follows the last dot of the last path component is dropped as a suffix, whatever it is:
    // "v1.2 notes" becomes v1. A dot in a folder name or at the start of a name does not count.
    // Remaining spaces become hyphens, and ".." is resolved in an absolute path.
    const std::vector<std::pair<const char *, const char *>> cases{
        {"Projects/Plan Q3.md", "projects/plan-q3"},
        {"Plan", "plan"},
        {"notes\\Plan.md", "notes/plan"},
        {"a//b/./c.md", "a/b/c"},
        {"notes/../Budget.md", "notes/../budget"}, // ".." stays in a relative path
        {"../other.md", "../other"},
        {"/x/../y.md", "/y"},
        {"v1.2 notes", "v1"},
        {"Dr. Who", "dr"},
        {"Release 2.0", "release-2"},
        {"Café Notes.markdown", "cafe-notes"},
        {"dir.d/file", "dir.d/file"},
        {".hidden", ".hidden"},
        {"trailing/", "trailing"},
    };
    for (const auto &[text, key] : cases)
        EXPECT_EQ(WorkspaceLinks::linkKey(u8(text)), u8(key)) << text;
    // The home folder differs between machines, so the expected key is computed from it, with the
    // same folding and hyphens.
    EXPECT_EQ(WorkspaceLinks::linkKey("~/Notes/a.md"), normalize(QDir::homePath() + "/Notes/a").replace(' ', '-'));
}

TEST(WorkspaceText, QueriesSplitIntoFilteredNormalizedTerms) {
    struct Case {
        const char *query;
        QStringList content, title, tag, path;
    };
    // In "path: plan" the space ends the token, so the filter is empty and dropped, and plan
    // becomes a content term. tag:#work loses its #, which leaves nothing of tag:#. An unclosed
    // quote groups nothing, so its words become separate terms.
    const std::vector<Case> cases{
        {"title:\"Weekly review\"", {}, {"weekly review"}, {}, {}},
        {"\"release notes\"", {"release notes"}, {}, {}, {}},
        {"TAG:Work", {}, {}, {"work"}, {}},
        {"tag:#work tag:#", {}, {}, {"work"}, {}},
        {"path: plan", {"plan"}, {}, {}, {}},
        {"Résumé PLAN", {"resume", "plan"}, {}, {}, {}},
        {"title:A title:B path:x/y", {}, {"a", "b"}, {}, {"x/y"}},
        {"\"unclosed words", {"unclosed", "words"}, {}, {}, {}},
        {"a\u00A0b", {"a", "b"}, {}, {}, {}},
        {"", {}, {}, {}, {}},
        {"   \"\"  ", {}, {}, {}, {}},
        {"title:", {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        const SearchQuery q = SearchQuery::parse(u8(c.query));
        EXPECT_EQ(q.contentTerms(), c.content);
        EXPECT_EQ(q.titleTerms(), c.title);
        EXPECT_EQ(q.tagTerms(), c.tag);
        EXPECT_EQ(q.pathTerms(), c.path);
        EXPECT_EQ(q.isEmpty(), c.content.isEmpty() && c.title.isEmpty() && c.tag.isEmpty() && c.path.isEmpty());
    }
}

TEST(WorkspaceText, OutgoingTargetsListWikilinksFirstWithTheirLines) {
    const QString text = u8("Intro [Doc](DOC.MD) and [[Plan#Goals|the goals]].\n"
                            "Second [p](Plan%20Q3.md) [bad](Plan%2.md) [[ Spaced ]]\r\n"
                            "[Web](https://x.org/a.md) [Top](#intro) [T](notes.txt) [[Multi\nLine]]");
    // Wikilinks come first, then Markdown links, both in text order. Targets are trimmed and
    // percent-decoded, but the malformed escape in Plan%2.md leaves that one as written.
    const auto targets = WorkspaceLinks::outgoingTargets(text);
    QStringList values, contexts;
    for (const auto &t : targets) {
        values.append(t.value);
        contexts.append(t.context);
    }
    EXPECT_EQ(values, (QStringList{"Plan", "Spaced", "Multi\nLine", "DOC.MD", "Plan Q3.md", "Plan%2.md"}));
    // The context is the link's line cleaned like an excerpt: the label of [[Plan#Goals|the
    // goals]] goes and its # becomes a space, giving "Plan Goals". The link that spans two lines
    // has both in its context.
    const QString first = u8("Intro Doc and Plan Goals.");
    const QString second = u8("Second p bad Spaced");
    EXPECT_EQ(contexts, (QStringList{first, second, "Web Top T Multi Line", first, second, second}));
}

} // namespace
