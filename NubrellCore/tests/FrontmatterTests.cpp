/*
 * Pins how a leading "---" block is split from Markdown text and how its fields become chip
 * markup. A table of cases drives one parameterized test through splitFrontmatter and compares the
 * field list and the remaining text exactly. The chip tests build their Frontmatter values by hand
 * instead of parsing them, so a parsing failure does not spread to them.
 */
#include "Frontmatter.h"

#include <gtest/gtest.h>

namespace {

using Fields = QList<Frontmatter::Field>;

Frontmatter::Field field(const char *key, QStringList values) { return {QString::fromUtf8(key), std::move(values)}; }

// One input with the fields and body expected from it. The name becomes part of the GoogleTest
// case name, so it must be unique in the table and hold nothing but letters, digits and
// underscores.
struct SplitCase {
    const char *name;
    QString text;
    Fields fields;
    QString body;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. Without it a failure would print the case as raw bytes.
void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class FrontmatterGrammar : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FrontmatterGrammar, SplitsFieldsAndBody) {
    const FrontmatterSplit split = splitFrontmatter(GetParam().text);
    EXPECT_EQ(split.frontmatter.fields, GetParam().fields);
    // Converting to std::string makes a mismatch readable and treats null and empty bodies alike,
    // so QString() in the table stands for an empty body.
    EXPECT_EQ(split.body.toStdString(), GetParam().body.toStdString());
}

// The same constant serves as input and expected body, since text without a block must come back
// unchanged.
const QString kNoBlock = QStringLiteral("--- \ntags: a\n---\nx");
const QString kCrlfNoBlock = QStringLiteral("# T\r\n\r\ntags: a\r\n");

// Blanks are tolerated around the closing fence but not after the opening one. Empty values depend
// on their form: [a, 'b', , '', c] gives a, b, c, while an empty dash item or a quoted empty
// scalar stays as "". Dash items count at an indent of zero or two, not four. With a block,
// "a\r\nb\rc" becomes "a\nb\rc": the pair is folded, a lone carriage return is kept.
const SplitCase kSplitCases[] = {
    {"TrailingSpaceOnOpeningLineIsNoBlock", kNoBlock, {}, kNoBlock},
    {"EmptyFirstLineIsNoBlock", QStringLiteral("\n---\ntags: a\n---\n"), {}, QStringLiteral("\n---\ntags: a\n---\n")},
    {"CrlfKeptWithoutBlock", kCrlfNoBlock, {}, kCrlfNoBlock},
    {"OnlyFence", QStringLiteral("---"), {}, QStringLiteral("---")},
    {"Unclosed", QStringLiteral("---\ntags: a\nbody"), {}, QStringLiteral("---\ntags: a\nbody")},
    {"OnlyBlockGivesEmptyBody", QStringLiteral("---\ntags: a\n---"), {field("tags", {"a"})}, QString()},
    {"BodyAfterClosingLine", QStringLiteral("---\ntitle: Hello\n---\n# H\n"), {}, QStringLiteral("# H\n")},
    {"CrlfBlockGivesLfBody", QStringLiteral("---\r\nstatus: x\r\n---\r\na\r\nb\rc"), {field("status", {"x"})},
     QStringLiteral("a\nb\rc")},
    {"ClosingLineMayCarryBlanks", QStringLiteral("---\ntype: t\n \t---\u3000\nz"), {field("type", {"t"})}, QStringLiteral("z")},
    {"FirstClosingLineWins", QStringLiteral("---\nhas: 1\n---\n---\n"), {field("has", {"1"})}, QStringLiteral("---\n")},
    {"InlineList", QStringLiteral("---\ntags: [a, 'b', , '', c]\n---\n"), {field("tags", {"a", "b", "c"})}, QString()},
    {"DashListsTwoAndZeroIndent", QStringLiteral("---\nTags:\n  - x\n- y\n    - z\n---\n"), {field("tags", {"x", "y"})}, QString()},
    {"OnlyFirstColonSeparates", QStringLiteral("---\ndate: 2024-01-02 10:30\n---\n"), {field("date", {"2024-01-02 10:30"})}, QString()},
    {"RepeatedKeyTwoFields", QStringLiteral("---\nstatus: a\nstatus: b\n---\n"), {field("status", {"a"}), field("status", {"b"})}, QString()},
    {"OrphanItemDropped", QStringLiteral("---\n- orphan\nhas: h\n---\n"), {field("has", {"h"})}, QString()},
    {"QuotesOnlyGiveEmptyValue", QStringLiteral("---\nicon: \"\"\n---\n"), {field("icon", {""})}, QString()},
    {"ItemsAfterScalarAreAdded", QStringLiteral("---\ntags: a\n- b\n---\n"), {field("tags", {"a", "b"})}, QString()},
    {"UnknownKeyAndItsItemsDropped", QStringLiteral("---\nauthor: me\n- x\nurl: \"http://u\"\n---\n"), {field("url", {"http://u"})}, QString()},
    {"KeyWithoutValuesDropped", QStringLiteral("---\nstatus:\nnoise line\n---\n"), {}, QString()},
    {"EmptyDashItemKept", QStringLiteral("---\nhas:\n- \n- 'q'\n---\n"), {field("has", {"", "q"})}, QString()},
    {"QuotesStrippedFromBothEndsRepeatedly", QStringLiteral("---\ntype: \"'mixed\"' \n---\n"), {field("type", {"mixed"})}, QString()},
};

INSTANTIATE_TEST_SUITE_P(Cases, FrontmatterGrammar, ::testing::ValuesIn(kSplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The empty value between a and b yields no chip. The key start_date gives the class suffix
// start-date and the label Start, and the value is escaped, so <1> cannot become a tag.
TEST(FrontmatterChips, OneChipPerNonEmptyValueInOrder) {
    Frontmatter fm;
    fm.fields = {field("tags", {"a", "", "b"}), field("start_date", {"2024 <1>"})};
    EXPECT_EQ(frontmatterChipsHTML(fm).toStdString(),
              "<section class=\"corvane-intelligence corvane-frontmatter\" aria-label=\"Markdown properties\">\n"
              "<div class=\"corvane-eyebrow\">Markdown properties</div>\n<div class=\"corvane-chip-grid\">\n"
              "<span class=\"corvane-chip corvane-chip-tags\"><span class=\"corvane-chip-key\">Tags</span>"
              "<span class=\"corvane-chip-value\">a</span></span>\n"
              "<span class=\"corvane-chip corvane-chip-tags\"><span class=\"corvane-chip-key\">Tags</span>"
              "<span class=\"corvane-chip-value\">b</span></span>\n"
              "<span class=\"corvane-chip corvane-chip-start-date\"><span class=\"corvane-chip-key\">Start</span>"
              "<span class=\"corvane-chip-value\">2024 &lt;1&gt;</span></span>\n</div>\n</section>\n");
}

TEST(FrontmatterChips, NoVisibleValueGivesNoSection) {
    Frontmatter fm;
    EXPECT_EQ(frontmatterChipsHTML(fm), QString());
    fm.fields = {field("icon", {""})};
    EXPECT_EQ(frontmatterChipsHTML(fm), QString());
}

TEST(FrontmatterChips, LabelsOfEveryKey) {
    // Labels are matched to frontmatterKeys() by position, so a new or moved key needs its label
    // at the same index here.
    const QStringList labels{"Type", "Status", "Tags", "Tag", "Date", "Start", "End", "Belongs to", "Related to", "Has", "Url", "Icon"};
    // Stops the test before the loop could index past the end of a shorter key list.
    ASSERT_EQ(frontmatterKeys().size(), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i)
        EXPECT_EQ(frontmatterLabel(frontmatterKeys()[i]), labels[i]) << frontmatterKeys()[i].toStdString();
    EXPECT_TRUE(frontmatterChipHTML(QStringLiteral("belongs_to"), QStringLiteral("x"))
                    .startsWith(QStringLiteral("<span class=\"corvane-chip corvane-chip-belongs-to\">")));
}

} // namespace
