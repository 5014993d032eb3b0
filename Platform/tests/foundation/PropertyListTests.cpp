/*
 * Feeds XML fragments to PropertyList and checks both the resulting value and its Qt type, or that
 * the input is refused as a whole. The plist helper supplies the usual header and root element, so
 * a case states just the part under test. parse accepts any supported root, parseDictionary adds
 * the demand that the root is a dict, and readDictionaryFile applies that to a file. Failure is an
 * empty optional throughout, which keeps it distinct from an empty dictionary.
 */
#include "TestSupport.h"
#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <limits>

using Platform::PropertyList;

namespace {

// The body is pasted in unescaped, so a case can break the XML as it likes. Cases about the root
// itself or an empty document bypass this helper.
QByteArray plist(const QByteArray &body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// The expected QVariant fixes the type as well as the value, so an integer must be written as
// qint64 and a real as double.
struct ValueCase {
    const char *name;
    QByteArray xml;
    QVariant expected;
};

TEST(PropertyListTest, ReadsEachValueTypeIntoItsQtType) {
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(12, 30, 5), QTimeZone::utc());
    // Both ends of the 64-bit range are included because the smallest value has no positive
    // counterpart: a parser that reads the digits first and negates afterwards would overflow. The
    // data case spreads aGVsbG8= over two indented lines, which must still decode to hello.
    const std::vector<ValueCase> cases{
        {"string with entities", "<string>a &amp; b &lt;c&gt; &#x2713;</string>", QString::fromUtf8("a & b <c> ✓")},
        {"string keeps white space", "<string>  two  words \n</string>", QStringLiteral("  two  words \n")},
        {"empty string", "<string/>", QString("")},
        {"string from CDATA", "<string><![CDATA[<not> & markup]]></string>", QStringLiteral("<not> & markup")},
        {"digits stay text", "<string>42</string>", QStringLiteral("42")},
        {"integer", "<integer>42</integer>", qint64(42)},
        {"integer padded", "<integer> -7 </integer>", qint64(-7)},
        {"integer hex", "<integer>0x1F</integer>", qint64(31)},
        {"integer smallest", "<integer>-9223372036854775808</integer>", std::numeric_limits<qint64>::min()},
        {"integer largest", "<integer>9223372036854775807</integer>", std::numeric_limits<qint64>::max()},
        {"real", "<real>1.5</real>", 1.5},
        {"real exponent", "<real>-2e3</real>", -2000.0},
        {"real integral", "<real>3</real>", 3.0},
        {"true", "<true/>", true},
        {"false", "<false></false>", false},
        {"data", "<data>\n\taGVs\n\tbG8=\n</data>", QByteArray("hello")},
        {"empty data", "<data></data>", QByteArray()},
        {"date", "<date>2024-02-29T12:30:05Z</date>", leapDay},
        {"array", "<array><string>a</string><integer>1</integer><array/></array>",
         QVariantList{QStringLiteral("a"), qint64(1), QVariantList{}}},
        {"dict", "<dict><key>k</key><true/><key>inner</key><dict><key>x</key><real>0.25</real></dict></dict>",
         QVariantMap{{QStringLiteral("k"), true}, {QStringLiteral("inner"), QVariantMap{{QStringLiteral("x"), 0.25}}}}},
        {"comments ignored", "<!-- a --><array><!-- b --><false/></array>", QVariantList{false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = PropertyList::parse(plist(c.xml));
        ASSERT_TRUE(value.has_value());
        // QVariant treats an integer 3 and a real 3.0 as equal, so the value comparison alone
        // would miss a real that was read as an integer.
        EXPECT_EQ(value->typeId(), c.expected.typeId()) << value->typeName();
        EXPECT_EQ(*value, c.expected);
    }
}

// The second value for the key a replaces the first; a repeated key is not an error.
TEST(PropertyListTest, LaterDuplicateKeyWinsAndBareRootIsRead) {
    const auto dict = PropertyList::parseDictionary(
        plist("<dict><key>a</key><string>first</string><key>a</key><string>second</string></dict>"));
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(dict->value(QStringLiteral("a")), QStringLiteral("second"));
    // A document whose root is the value itself, without <plist>.
    const auto bare = PropertyList::parse("<array><integer>1</integer></array>");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(*bare, QVariant(QVariantList{qint64(1)}));
}

TEST(PropertyListTest, RejectsMalformedInput) {
    // The 5000 arrays are correctly closed and would be a valid value if shallow, so the refusal
    // must come from a limit on depth. Without one, a recursive parser could exhaust the stack.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    for (int i = 0; i < 5000; ++i)
        deep += "</array>";
    // Most cases are one step away from valid input. The two integers lie just outside the 64-bit
    // range, and 29 February 2023 has the right format but no such day exists, unlike the 2024
    // date that is accepted above.
    const std::vector<std::pair<const char *, QByteArray>> cases{
        {"empty input", QByteArray()},
        {"not XML", "hello"},
        {"unclosed element", plist("<dict><key>a</key><string>b</string>")},
        {"mismatched end", plist("<array></dict>")},
        {"unknown element", plist("<color>red</color>")},
        {"unknown root", "<preferences/>"},
        {"plist without value", plist("")},
        {"two values", plist("<true/><false/>")},
        {"text beside the value", plist("stray<true/>")},
        {"key without value", plist("<dict><key>a</key></dict>")},
        {"value without key", plist("<dict><string>a</string></dict>")},
        {"text in dict", plist("<dict>x<key>a</key><true/></dict>")},
        {"text in array", plist("<array><true/>x</array>")},
        {"element in string", plist("<string>a<b/></string>")},
        {"element in key", plist("<dict><key>a<b/></key><true/></dict>")},
        {"integer with letters", plist("<integer>12a</integer>")},
        {"integer empty", plist("<integer></integer>")},
        {"integer double sign", plist("<integer>--1</integer>")},
        {"integer too large", plist("<integer>9223372036854775808</integer>")},
        {"integer too small", plist("<integer>-9223372036854775809</integer>")},
        {"real not a number", plist("<real>1.5.2</real>")},
        {"real empty", plist("<real/>")},
        {"true with text", plist("<true>yes</true>")},
        {"data not base64", plist("<data>@@@@</data>")},
        {"date without zone", plist("<date>2024-02-29T12:30:05</date>")},
        {"date impossible", plist("<date>2023-02-29T12:30:05Z</date>")},
        {"undefined entity", plist("<string>&nope;</string>")},
        {"invalid UTF-8", plist("<string>\xFF\xFE</string>")},
        {"content after root", plist("<true/>") + "<extra/>"},
        {"text after root", plist("<true/>") + "junk"},
        {"binary plist", QByteArray("bplist00\xD1\x01\x02", 11)},
        {"old-style plist", "{ NubrellExtensionBootstrapClass = Foo; }"},
        {"hostile nesting", plist(deep)},
    };
    for (const auto &[name, xml] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PropertyList::parse(xml).has_value());
        // Both entry points are checked so that the dictionary reader can't be more lenient than
        // the general one.
        EXPECT_FALSE(PropertyList::parseDictionary(xml).has_value());
    }
}

TEST(PropertyListTest, DictionaryReadersRefuseOtherRoots) {
    for (const QByteArray &body : {QByteArray("<array/>"), QByteArray("<string>x</string>"), QByteArray("<true/>")}) {
        SCOPED_TRACE(body.constData());
        // The same bytes must parse first, which shows that the dictionary reader objects to the
        // root type and not to the syntax.
        EXPECT_TRUE(PropertyList::parse(plist(body)).has_value());
        EXPECT_FALSE(PropertyList::parseDictionary(plist(body)).has_value());
    }
    const auto empty = PropertyList::parseDictionary(plist("<dict/>"));
    // An empty dict is a success: the optional holds a value and the map inside it is empty.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(PropertyListTest, FileReaderNeverBlocksAndNeedsARegularFile) {
    TestSupport::ScratchDir dir;
    const QString good = dir.write(QStringLiteral("Info.plist"), plist("<dict><key>k</key><integer>1</integer></dict>"));
    const auto dict = PropertyList::readDictionaryFile(good);
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(dict->value(QStringLiteral("k")), QVariant(qint64(1)));

    // The FIFO has no writer, so an ordinary blocking open would wait forever. A folder and a
    // missing path must fail in the same quiet way, with an empty optional.
    const QString fifo = dir.makeFifo(QStringLiteral("fifo.plist"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PropertyList::readDictionaryFile(fifo).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(PropertyList::readDictionaryFile(dir.path()).has_value());
    EXPECT_FALSE(PropertyList::readDictionaryFile(dir.filePath(QStringLiteral("missing.plist"))).has_value());
}

} // namespace
