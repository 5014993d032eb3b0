/*
 * Runs the scanners of WorkspacePatterns and the regular expressions below over the same text and
 * requires equal answers. For the randomised tests, forGenerated() draws strings from a seeded
 * generator and hands them to a lambda, which builds the expected value with QRegularExpression
 * and compares. Hand-picked links and long repetitive inputs follow, the latter at a size the
 * engine can handle and then at about 8 million characters. The tests share constants and helpers
 * but no changing state.
 */
#include "TestSupport.h"
#include "TestSupport.h"
#include "workspace/WorkspacePatterns.h"

#include <QRegularExpression>

#include <random>

// Each scanner against the expression it stands for, on many generated strings over the
// characters that matter to it, plus hand-picked cases and inputs that make a backtracking
// engine quadratic.

namespace {

using WorkspacePatterns::Match;
// Lets \s match white space beyond ASCII, such as U+00A0, which would otherwise count as ordinary
// text.
constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;

// Group 1 is the target and stops at the first ], | or #: in [[a#b|c]] it is a. Heading and label
// may be absent but not empty, so [[a|]] does not match.
const QString wikilinkPattern = QStringLiteral(R"(\[\[([^\]|#]+)(?:#[^\]|]+)?(?:\|[^\]]+)?\]\])");
const QString markdownLinkPattern = QStringLiteral(
    R"(\[[^\]]+\]\((?!https?://|mailto:|#)([^\s\)]+\.m(?:d|arkdown|down|kd|kdn|dwn)(?:#[^\s\)]*)?)\))");
// A token is an unbroken run of plain characters and closed quoted stretches, so title:"a b" is
// one token. A quote without a partner fits neither branch: "a b gives a and b.
const QString queryPattern = QStringLiteral(R"((?:[^\s"]+|"[^"]*")+)");

// Returns start and end of the whole match, then of group 1, in UTF-16 units. The expression needs
// a group 1, since Qt reports -1 for a group that does not exist.
QList<Match> regexMatches(const QRegularExpression &re, const QString &text) {
    QList<Match> matches;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        matches.append({m.capturedStart(0), m.capturedEnd(0), m.capturedStart(1), m.capturedEnd(1)});
    }
    return matches;
}

// The length runs from 0 to maxLength inclusive, so empty strings are tried too. The alphabet must
// not be empty, or the upper bound of pick would be -1. A character repeated in it is drawn more
// often.
QString generated(std::mt19937 &random, const QString &alphabet, int maxLength) {
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString s;
    for (int i = length(random); i > 0; --i)
        s.append(alphabet[pick(random)]);
    return s;
}

std::string show(const QString &s) {
    return s.toUtf8().replace("\n", "\\n").toStdString();
}

// Generated strings of a few kinds: plain random ones, and ones glued from fragments that
// make near-matches likely.
template <typename Check>
void forGenerated(const QString &alphabet, const QStringList &fragments, Check check) {
    // The fixed seed lets a failing string come back on the next run. An ASSERT inside check
    // returns from the lambda alone, so the loops go on after a failure.
    std::mt19937 random(20240611);
    for (int i = 0; i < 30000; ++i)
        check(generated(random, alphabet, 24));
    std::uniform_int_distribution<qsizetype> pick(0, fragments.size() - 1);
    std::uniform_int_distribution<int> count(1, 8);
    // Drawing "[[", "a|b" and "]]" in that order gives the complete link [[a|b]], which single
    // random characters seldom form.
    for (int i = 0; i < 30000; ++i) {
        QString s;
        for (int n = count(random); n > 0; --n)
            s += fragments[pick(random)];
        check(s);
    }
}

TEST(WorkspacePatterns, SpaceIsTheExpressionsWhiteSpaceForEveryBmpCharacter) {
    const QRegularExpression space(QStringLiteral("^\\s$"), unicode);
    for (char32_t c = 0; c < 0x10000; ++c) {
        // Surrogates are halves of a pair; a lone one is not valid UTF-16 text for the engine to
        // match.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString s{QChar(char16_t(c))};
        ASSERT_EQ(WorkspacePatterns::isSpace(char16_t(c)), space.match(s).hasMatch()) << std::hex << unsigned(c);
    }
}

TEST(WorkspacePatterns, WikilinkScannerMatchesTheExpression) {
    const QRegularExpression re(wikilinkPattern, caseless | unicode);
    const QString alphabet = QStringLiteral("[[]]]|#a \n");
    const QStringList fragments{"[[", "]]", "[", "]", "|", "#", "a", "b c", "\n", "[[a", "a|b", "#s", "]]]"};
    forGenerated(alphabet, fragments, [&](const QString &s) {
        ASSERT_EQ(WorkspacePatterns::wikilinks(s), regexMatches(re, s)) << show(s);
    });
}

TEST(WorkspacePatterns, MarkdownLinkScannerMatchesTheExpression) {
    const QRegularExpression re(markdownLinkPattern, caseless | unicode);
    // Kelvin sign and long s fold to "k" and "s"; NBSP and U+2028 are white space, U+200B not.
    const QString alphabet = QString::fromUtf8("[]()#.md:/htpa\nMK\u212A\u017F \u00A0\u2028\u200B");
    const QStringList fragments{"[", "]", "(", ")", "[a]", "](", ".md", ".MD", ".markdown", ".mdown", ".mkd",
                                ".mkdn", ".mdwn", ".m\u212Ad", ".mkdnx", "#", "#x", "http://", "https://",
                                "HTTP\u017F://", "mailto:", "a", " ", "\n", "\u00A0", "x.md", ")", "[[", "a.md#b"};
    forGenerated(alphabet, fragments, [&](const QString &s) {
        ASSERT_EQ(WorkspacePatterns::markdownLinks(s), regexMatches(re, s)) << show(s);
    });
}

TEST(WorkspacePatterns, QueryTokensMatchTheExpression) {
    const QRegularExpression re(queryPattern, unicode);
    const QString alphabet = QString::fromUtf8("ab\" \t\n:\u00A0");
    const QStringList fragments{"\"", "a", "b c", " ", "\"x y\"", "title:", "\u2028", "\"\""};
    forGenerated(alphabet, fragments, [&](const QString &s) {
        QList<QStringView> expected;
        auto it = re.globalMatch(s);
        while (it.hasNext())
            expected.append(it.next().capturedView(0));
        ASSERT_EQ(WorkspacePatterns::queryTokens(s), expected) << show(s);
    });
}

TEST(WorkspacePatterns, ExcerptReplacementsMatchTheirExpressions) {
    struct Replacement {
        // The steps run in order, one's output being the next one's input: with the two steps of
        // the last entry, "a** b" becomes "a  b" and then "a b".
        std::vector<std::pair<const char *, const char *>> steps; // expression, replacement
        QString (*scanner)(const QString &);
        QString alphabet;
        QStringList fragments;
    };
    // The fence expression is lazy and ends at the nearest closing fence, so text between two
    // fenced blocks survives. In the last entry the unary plus turns the lambda into a plain
    // function pointer, the type of the scanner field.
    const std::vector<Replacement> replacements{
        {{{"```[\\s\\S]*?```", " "}}, WorkspacePatterns::removeFencedCode, "`a\n ", {"```", "`", "``", "a", "\n", "````"}},
        {{{"!?\\[([^\\]]*)\\]\\([^\\)]*\\)", "\\1"}}, WorkspacePatterns::replaceInlineLinks, "![]()a \n",
         {"!", "[", "]", "(", ")", "![", "[a]", "](", "a", "\n"}},
        {{{"\\[\\[([^\\]|]+)(?:\\|[^\\]]+)?\\]\\]", "\\1"}}, WorkspacePatterns::replaceWikilinks, "[]|a \n",
         {"[[", "]]", "[", "]", "|", "a", "a|b", "\n"}},
        {{{"[#>*_`~-]+", " "}, {"\\s+", " "}}, +[](const QString &s) { return WorkspacePatterns::collapseMarkupAndSpaces(s); },
         QString::fromUtf8("#>*_`~-a \t\n\r\u00A0\u2028\u180E\u200B\u0085\\"),
         {"#", "##", "a", "- ", "**", "\\", " ", "\r\n", "\u3000", "b"}},
    };
    for (const auto &r : replacements) {
        SCOPED_TRACE(r.steps.front().first);
        std::vector<std::pair<QRegularExpression, QString>> steps;
        for (const auto &[pattern, with] : r.steps)
            steps.emplace_back(QRegularExpression(QString::fromUtf8(pattern), unicode), QString::fromUtf8(with));
        forGenerated(r.alphabet, r.fragments, [&](const QString &s) {
            QString expected = s;
            for (const auto &[re, with] : steps)
                expected.replace(re, with);
            ASSERT_EQ(r.scanner(s), expected) << show(s);
        });
    }
}

TEST(WorkspacePatterns, HandPickedMarkdownLinks) {
    struct Case {
        const char *text;
        QStringList destinations;
    };
    // In the last case [[x]](y.md) yields nothing, because its first ] is followed by another ]
    // and not by a parenthesis. [[z](w.md) does match, since link text may contain an opening
    // bracket.
    const std::vector<Case> cases{
        {"[Plan](Plan%20Q3.md)", {"Plan%20Q3.md"}},
        {"[Doc](DOC.MD) and ![img](pic.markdown#top)", {"DOC.MD", "pic.markdown#top"}},
        {"[Top](#intro) [Web](https://x.org/a.md) [Mail](mailto:a.md) [T](notes.txt)", {}},
        {"[a](.md)", {}},                  // nothing before the suffix
        {"[a](x.md x)", {}},               // white space in the destination
        {"[a](x.mdx)", {}},                // the suffix must end the destination or meet "#"
        {"[a](x.md#b#c)", {"x.md#b#c"}},
        {"[](x.md)", {}},                  // empty text
        {"[multi\nline](a.mkdn)", {"a.mkdn"}},
        {"[a](b.md)(c.md) [[x]](y.md) [[z](w.md)", {"b.md", "w.md"}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QStringList found;
        for (const auto &m : WorkspacePatterns::markdownLinks(text))
            found.append(text.mid(m.groupStart, m.groupEnd - m.groupStart));
        EXPECT_EQ(found, c.destinations) << c.text;
    }
}

// Inputs on which the expressions backtrack quadratically: hours at 8 MiB for a backtracking
// engine. The scanners give the expressions' answer (checked on a prefix the engine handles)
// and the same answer at full size.
TEST(WorkspacePatterns, PathologicalInputsStayLinear) {
    const QRegularExpression markdown(markdownLinkPattern, caseless | unicode);
    const QRegularExpression wikilink(wikilinkPattern, caseless | unicode);
    const QRegularExpression excerptWikilink(QStringLiteral(R"(\[\[([^\]|]+)(?:\|[^\]]+)?\]\])"), unicode);
    struct Case {
        const char *unit;
        const char *tail;
        qsizetype markdownMatches; // each match spans the whole input
    };
    // None of these inputs contains ]], so no wikilink can match. In the last one the destination
    // may itself contain brackets and opening parentheses, so it runs on to the single ) at the
    // end, where the .md before it completes one match.
    for (const Case &c : {Case{"[a](a", ")", 0}, Case{"[[a|", "]", 0}, Case{"[[a#", "]", 0}, Case{"[a", "](", 0},
                          Case{"[a](a.md", ")", 1}}) {
        SCOPED_TRACE(c.unit);
        auto make = [&](qsizetype units) {
            return QString::fromUtf8(c.unit).repeated(units) + QString::fromUtf8(c.tail);
        };
        const QString small = make(1000);
        const auto smallMarkdown = regexMatches(markdown, small);
        ASSERT_EQ(WorkspacePatterns::markdownLinks(small), smallMarkdown);
        ASSERT_EQ(WorkspacePatterns::wikilinks(small), regexMatches(wikilink, small));
        ASSERT_TRUE(regexMatches(wikilink, small).isEmpty());
        ASSERT_EQ(smallMarkdown.size(), c.markdownMatches);
        QString replaced = small;
        ASSERT_EQ(WorkspacePatterns::replaceWikilinks(small), replaced.replace(excerptWikilink, QStringLiteral("\\1")));

        // The division rounds down: the five characters of [a](a give 1,677,721 units. From here
        // on only the scanners run, not the engine.
        const QString large = make(8 * 1024 * 1024 / qsizetype(strlen(c.unit)));
        const auto links = WorkspacePatterns::markdownLinks(large);
        ASSERT_EQ(links.size(), c.markdownMatches);
        if (!links.isEmpty()) {
            // The opening [a]( takes places 0 to 3, so the destination starts at 4 and stops
            // before the final parenthesis.
            EXPECT_EQ(links[0], (Match{0, large.size(), 4, large.size() - 1}));
        }
        EXPECT_TRUE(WorkspacePatterns::wikilinks(large).isEmpty());
        EXPECT_EQ(WorkspacePatterns::replaceWikilinks(large), large);
    }
    // Alternating words and quotes overflow the engine's stack (it then reports no match at all).
    const QString quotes = QStringLiteral("a\"").repeated(1 << 20);
    // The text holds 1,048,576 quotes, an even number, so they pair up without a remainder and the
    // whole text of 2,097,152 characters is one token.
    const auto tokens = WorkspacePatterns::queryTokens(quotes);
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens[0].size(), quotes.size());
}

} // namespace
