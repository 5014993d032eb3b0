/*
 * Exercises UserDefaults, a key-value store kept in one JSON file, through a private file in a
 * scratch folder. A value set on one instance is written at once, and the tests prove it by
 * opening a second instance on the same path or by letting Python parse the file. Reads look at
 * stored values first and fall back to registered defaults, which live in memory and are not
 * saved. The changed signal follows each accepted write or removal. The shared standard instance
 * is put back to its usual path after each test.
 */
#include "TestSupport.h"
#include "foundation/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <utility>
#include <unistd.h>

using Platform::UserDefaults;

namespace {

// The config folder is not created here, so a first write from an empty scratch folder also shows
// that the store makes its own parent folder.
class UserDefaultsTest : public ::testing::Test {
protected:
    // A case may move the standard instance; the next one finds it where the process put it.
    void TearDown() override { UserDefaults::standard().resetForTesting(UserDefaults::defaultFilePath()); }
    QString path() const { return dir.filePath(QStringLiteral("config/defaults.json")); }
    // A file that can't be opened gives the same empty result as an empty one, so tests that care
    // about existence ask QFile::exists.
    QByteArray fileBytes() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Evaluates a Python expression over the written file, parsed by Python's own JSON reader.
    QString python(const QString &expression) const {
        // The expression is placed inside print(), so a comma-separated one becomes several
        // arguments and prints with spaces between them: d['Old'], d['New'] gives "value 1". The
        // path travels as a separate argument and needs no quoting. A missing key raises an error
        // in Python and shows up as a non-zero exit code.
        const auto result = TestSupport::runTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import json,sys; d=json.load(open(sys.argv[1])); print(%1)").arg(expression),
             path()});
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return QString::fromUtf8(result.out).trimmed();
    }
    TestSupport::ScratchDir dir;
};

// Value and expected differ where the store normalises: int and unsigned come back as qint64, and
// a QStringList as a QVariantList.
struct RoundTripCase {
    const char *key;
    QVariant value;
    QVariant expected; // what reads back, with its type
};

TEST_F(UserDefaultsTest, EveryTypeReadsBackWithItsTypeAfterAReload) {
    // The 123 milliseconds are there to catch a date format that drops fractions of a second.
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 123), QTimeZone::utc());
    const QVariantMap entry{{QStringLiteral("path"), QStringLiteral("/tmp/a.md")},
                            {QStringLiteral("bookmark"), QByteArray("\x00\x01bookmark", 10)}};
    // Several cases target types that JSON lacks or blurs. Infinity has no JSON number, 2.0 must
    // not return as an integer, and byte arrays need a marker of their own. That marker is an
    // object with a $data member, so a user's dictionary of the same shape must be stored in a way
    // that keeps the two apart.
    const std::vector<RoundTripCase> cases{
        {"text", QStringLiteral("commandShiftM"), QStringLiteral("commandShiftM")},
        {"emptyText", QString(""), QString("")},
        {"base64LookingText", QStringLiteral("aGVsbG8="), QStringLiteral("aGVsbG8=")},
        {"flag", true, true},
        {"int", 42, qint64(42)},
        {"negative", qint64(-7), qint64(-7)},
        {"huge", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {"unsigned", 5u, qint64(5)},
        {"real", 1.5, 1.5},
        {"integralReal", 2.0, 2.0},
        {"infinite", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
        {"data", QByteArray("\x00\xFFraw", 5), QByteArray("\x00\xFFraw", 5)},
        {"emptyData", QByteArray(""), QByteArray("")},
        {"date", when, when},
        {"oneElementList", QStringList{QStringLiteral("/a.md")}, QVariantList{QStringLiteral("/a.md")}},
        {"entries", QVariantList{entry}, QVariantList{entry}},
        {"dictShapedLikeATag", QVariantMap{{QStringLiteral("$data"), QStringLiteral("aGk=")}},
         QVariantMap{{QStringLiteral("$data"), QStringLiteral("aGk=")}}},
        {"nested", QVariantMap{{QStringLiteral("list"), QVariantList{1.25, false, QVariantMap{}}}},
         QVariantMap{{QStringLiteral("list"), QVariantList{1.25, false, QVariantMap{}}}}},
    };
    {
        // The inner scope ends this instance before the next one opens, so what is read later can
        // come only from the file.
        UserDefaults defaults(path());
        for (const auto &c : cases)
            ASSERT_TRUE(defaults.setValue(QString::fromLatin1(c.key), c.value)) << c.key;
    }
    UserDefaults reloaded(path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QVariant value = reloaded.objectForKey(QString::fromLatin1(c.key));
        // Checked separately from the value because QVariant compares numbers across types, and 2
        // would pass for 2.0.
        EXPECT_EQ(value.typeId(), c.expected.typeId()) << value.typeName();
        EXPECT_EQ(value, c.expected);
    }
    // Data is data and text is text, whatever their contents.
    EXPECT_EQ(reloaded.dataForKey(QStringLiteral("data")), QByteArray("\x00\xFFraw", 5));
    // The typed getters don't convert between text and data: bytes are not offered as a string,
    // and text that happens to be valid base64 is not offered as bytes.
    EXPECT_FALSE(reloaded.stringForKey(QStringLiteral("data")).has_value());
    EXPECT_FALSE(reloaded.dataForKey(QStringLiteral("base64LookingText")).has_value());
    EXPECT_EQ(reloaded.arrayForKey(QStringLiteral("oneElementList"))->size(), 1);
    EXPECT_FALSE(reloaded.dictionaryForKey(QStringLiteral("oneElementList")).has_value());
    EXPECT_EQ(reloaded.dictionaryForKey(QStringLiteral("dictShapedLikeATag"))->size(), 1);
    // NaN is unequal to itself, so it can't go through the table's comparison. It is stored here
    // and read back with isnan through yet another instance.
    reloaded.setValue(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(UserDefaults(path()).doubleForKey(QStringLiteral("nan"))));

    // Plain JSON for text, booleans and integers, so the file stays readable.
    EXPECT_EQ(python(QStringLiteral("d['text'], d['flag'] is True, d['int'], d['data']['$data']")),
              QStringLiteral("commandShiftM True 42 AP9yYXc="));
}

// Refusal happens before anything changes: the setter returns false, no signal is sent and no file
// appears.
TEST_F(UserDefaultsTest, RefusesValuesItCannotStore) {
    UserDefaults defaults(path());
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    EXPECT_FALSE(defaults.setValue(QStringLiteral("url"), QUrl(QStringLiteral("https://example.org"))));
    // One unsupported element makes the whole list unacceptable; the valid "ok" is not stored on
    // its own.
    EXPECT_FALSE(defaults.setValue(QStringLiteral("list"), QVariantList{QStringLiteral("ok"), QUrl()}));
    // A QDateTime built without arguments is invalid, so the type is supported but there is no
    // moment to write.
    EXPECT_FALSE(defaults.setValue(QStringLiteral("date"), QDateTime()));
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("url")).isValid());
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("list")).isValid());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(UserDefaultsTest, RegistrationDomainIsAFallbackThatIsNeverWritten) {
    UserDefaults defaults(path());
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    defaults.registerDefaults({{QStringLiteral("ScratchpadHotKeyEnabled"), true},
                               {QStringLiteral("ScratchpadHotKey"), QStringLiteral("commandShiftM")},
                               {QStringLiteral("Count"), 3}});
    // Registering is not a write, so listeners hear nothing and the file is not created.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ScratchpadHotKeyEnabled")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("ScratchpadHotKey")), QStringLiteral("commandShiftM"));
    // Registered values are normalised like stored ones: the int 3 is seen as a 64-bit integer.
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("Count")).typeId(), QMetaType::LongLong);

    // A stored value wins; removing it shows the registered one again.
    defaults.setValue(QStringLiteral("ScratchpadHotKeyEnabled"), false);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("ScratchpadHotKeyEnabled")));
    defaults.setValue(QStringLiteral("Other"), QStringLiteral("x"));
    // Writing one key saves the stored values and leaves out the other registered ones,
    // ScratchpadHotKey and Count.
    EXPECT_EQ(python(QStringLiteral("sorted(d.keys())")), QStringLiteral("['Other', 'ScratchpadHotKeyEnabled']"));
    defaults.removeObject(QStringLiteral("ScratchpadHotKeyEnabled"));
    // Removal deletes the stored false, and the registered true becomes visible again.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ScratchpadHotKeyEnabled")));
    EXPECT_EQ(python(QStringLiteral("sorted(d.keys())")), QStringLiteral("['Other']"));

    // A new process sees only what was stored.
    UserDefaults next(path());
    // Registered values belong to the instance, so a program has to register them again on each
    // start.
    EXPECT_FALSE(next.objectForKey(QStringLiteral("ScratchpadHotKey")).isValid());
    EXPECT_EQ(next.stringForKey(QStringLiteral("Other")), QStringLiteral("x"));
}

// One stored value with the answer of all four scalar getters side by side, since they follow
// different rules for the same input.
struct ReadCase {
    const char *name;
    QVariant stored; // invalid: nothing stored
    bool asBool;
    qint64 asInteger;
    double asDouble;
    std::optional<QString> asString;
};

TEST_F(UserDefaultsTest, ScalarReadsFollowTheirConversionRules) {
    // Numbers count as true unless zero, so 0.25 is true although its integer is 0, and integers
    // are cut toward zero: -2.9 gives -2. Text is true for spellings such as YES or 1, but not for
    // 2 or with a leading space. Numeric reads of text do skip leading spaces and take the longest
    // usable start: "1.5e3 px" is 1500 as a double but 1 as an integer, which stops at the point.
    // Numbers are not offered as strings.
    const std::vector<ReadCase> cases{
        {"absent", QVariant(), false, 0, 0, std::nullopt},
        {"true", true, true, 1, 1, std::nullopt},
        {"false", false, false, 0, 0, std::nullopt},
        {"zero", 0, false, 0, 0, std::nullopt},
        {"two", 2, true, 2, 2, std::nullopt},
        {"fraction", 2.9, true, 2, 2.9, std::nullopt},
        {"negative fraction", -2.9, true, -2, -2.9, std::nullopt},
        {"small fraction", 0.25, true, 0, 0.25, std::nullopt},
        {"text true", QStringLiteral("true"), true, 0, 0, QStringLiteral("true")},
        {"text YES", QStringLiteral("YES"), true, 0, 0, QStringLiteral("YES")},
        {"text Yes", QStringLiteral("Yes"), true, 0, 0, QStringLiteral("Yes")},
        {"text 1", QStringLiteral("1"), true, 1, 1, QStringLiteral("1")},
        {"text 0", QStringLiteral("0"), false, 0, 0, QStringLiteral("0")},
        {"text 2", QStringLiteral("2"), false, 2, 2, QStringLiteral("2")},
        {"text no", QStringLiteral("no"), false, 0, 0, QStringLiteral("no")},
        {"padded text", QStringLiteral(" true"), false, 0, 0, QStringLiteral(" true")},
        {"leading number", QStringLiteral("  12abc"), false, 12, 12, QStringLiteral("  12abc")},
        {"leading real", QStringLiteral("1.5e3 px"), false, 1, 1500, QStringLiteral("1.5e3 px")},
        {"empty text", QString(""), false, 0, 0, QString("")},
        {"list", QVariantList{true}, false, 0, 0, std::nullopt},
        {"data", QByteArray("1"), false, 0, 0, std::nullopt},
    };
    UserDefaults defaults(path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.name);
        // The absent case stores nothing under its key, so the getters show what they return for a
        // key that was never set.
        if (c.stored.isValid())
            defaults.setValue(key, c.stored);
        EXPECT_EQ(defaults.boolForKey(key), c.asBool);
        EXPECT_EQ(defaults.integerForKey(key), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey(key), c.asDouble);
        EXPECT_EQ(defaults.stringForKey(key), c.asString);
    }
}

TEST_F(UserDefaultsTest, ChangedFollowsEveryWriteWithTheNewValueInPlace) {
    UserDefaults defaults(path());
    std::vector<std::pair<QString, QVariant>> seen;
    QByteArray fileAtSignal;
    // The slot reads both the store and the file while the signal is being delivered. That
    // requires the new value to be in memory and on disk before the signal goes out, and reading
    // from inside a slot to work.
    QObject::connect(&defaults, &UserDefaults::changed, &defaults, [&](const QString &key) {
        seen.emplace_back(key, defaults.objectForKey(key));
        fileAtSignal = fileBytes();
    });
    defaults.setValue(QStringLiteral("A"), QStringLiteral("one"));
    EXPECT_TRUE(fileAtSignal.contains("\"one\""));
    // Setting an equal value is still a write and is announced; nothing is filtered out as
    // unchanged.
    defaults.setValue(QStringLiteral("A"), QStringLiteral("one"));
    // An invalid QVariant works as a removal.
    defaults.setValue(QStringLiteral("A"), QVariant());
    // B was never stored, yet its removal is announced too, which makes four signals for four
    // calls.
    defaults.removeObject(QStringLiteral("B"));
    const std::vector<std::pair<QString, QVariant>> expected{
        {QStringLiteral("A"), QStringLiteral("one")},
        {QStringLiteral("A"), QStringLiteral("one")},
        {QStringLiteral("A"), QVariant()},
        {QStringLiteral("B"), QVariant()},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(fileAtSignal.contains("\"one\""));
}

TEST_F(UserDefaultsTest, FileIsReplacedAsAWholeNeverRewrittenInPlace) {
    dir.write(QStringLiteral("config/defaults.json"), "{\"Old\": \"value\"}");
    // A second name for the old file keeps its contents only if the write replaced the file.
    const QString previous = dir.filePath(QStringLiteral("previous.json"));
    // A hard link gives the same file contents a second name. Writing in place would change what
    // both names show; replacing the file leaves the old contents under previous.json.
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(previous).constData()), 0);
    UserDefaults defaults(path());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Old")), QStringLiteral("value"));
    defaults.setValue(QStringLiteral("New"), 1);
    QFile old(previous);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("{\"Old\": \"value\"}"));
    // The replacement still carries the member that was there before, next to the new one.
    EXPECT_EQ(python(QStringLiteral("d['Old'], d['New']")), QStringLiteral("value 1"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("config"))).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});
}

// Members the store can't interpret read as absent but are kept and written back, so data in an
// unknown form outlives a save. A file that is not valid JSON is moved aside under another name
// before its place is taken.
TEST_F(UserDefaultsTest, ForeignMembersSurviveAndAnUnreadableFileIsKept) {
    dir.write(QStringLiteral("config/defaults.json"),
              "{\"future\": {\"$colour\": \"red\"}, \"badData\": {\"$data\": \"@@\"}, \"n\": 3}");
    {
        UserDefaults defaults(path());
        EXPECT_FALSE(defaults.objectForKey(QStringLiteral("future")).isValid());
        EXPECT_FALSE(defaults.dataForKey(QStringLiteral("badData")).has_value());
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("n")), 3);
        // Changing n rewrites the whole file, which is the moment when the two members that could
        // not be read might be lost.
        defaults.setValue(QStringLiteral("n"), 4);
    }
    EXPECT_EQ(python(QStringLiteral("d['future']['$colour'], d['badData']['$data'], d['n']")), QStringLiteral("red @@ 4"));

    // Cut off after the comma, so even the complete-looking member n is not recovered.
    const QByteArray broken = "{\"n\": 3,";
    dir.write(QStringLiteral("config/defaults.json"), broken);
    UserDefaults defaults(path());
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("n")).isValid());
    // The store starts out empty after the failed load, and this write would destroy the broken
    // file unless it were first set aside.
    defaults.setValue(QStringLiteral("m"), true);
    QFile aside(path() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), broken);
    EXPECT_EQ(python(QStringLiteral("d")), QStringLiteral("{'m': True}"));

    // Another unreadable file later is set aside under a new name; the first stays as it was.
    const QByteArray brokenAgain = "[1, 2";
    dir.write(QStringLiteral("config/defaults.json"), brokenAgain);
    UserDefaults again(path());
    again.setValue(QStringLiteral("m"), false);
    // The suffix -2 keeps the second broken file from overwriting the first, so both are compared
    // byte for byte.
    for (const auto &[name, bytes] : {std::pair{QStringLiteral(".unreadable"), broken},
                                      std::pair{QStringLiteral(".unreadable-2"), brokenAgain}}) {
        QFile kept(path() + name);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(kept.readAll(), bytes) << name.toStdString();
    }
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheValueForThisProcess) {
    // A regular file where the folder must be: the write cannot happen.
    dir.write(QStringLiteral("config"), "not a folder");
    UserDefaults defaults(path());
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    // The return value says whether the value is acceptable, not whether it reached the disk, so
    // it is true even though the save fails. The value stays readable in this instance and the
    // signal is still sent.
    EXPECT_TRUE(defaults.setValue(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(spy.count(), 1);
}

// Depends on the fixture's clean-up: if an earlier test left the standard instance elsewhere, the
// comparison with the default path would fail.
TEST_F(UserDefaultsTest, StandardInstanceLivesInTheConfigFolderAndTestsCanMoveIt) {
    UserDefaults &standard = UserDefaults::standard();
    EXPECT_EQ(&standard, &UserDefaults::standard());
    EXPECT_EQ(standard.filePath(), UserDefaults::defaultFilePath());
    EXPECT_TRUE(UserDefaults::defaultFilePath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/')));

    dir.write(QStringLiteral("config/defaults.json"), "{\"Stored\": \"yes\"}");
    // Registered before the move so that its absence afterwards shows that resetForTesting drops
    // registered defaults along with the old path.
    standard.registerDefaults({{QStringLiteral("Registered"), 1}});
    standard.resetForTesting(path());
    EXPECT_EQ(standard.filePath(), path());
    // The text "yes" reads as true, which also shows that the file at the new path has been
    // loaded.
    EXPECT_TRUE(standard.boolForKey(QStringLiteral("Stored")));
    EXPECT_FALSE(standard.objectForKey(QStringLiteral("Registered")).isValid());
}

} // namespace
