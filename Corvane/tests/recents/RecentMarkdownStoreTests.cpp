/*
 * Drives a list of recent Markdown files through its public calls and compares three views of it:
 * the URLs it returns, the entries held by the defaults object, and the JSON on disk. A store
 * loads its list when constructed, so tests that plant stored entries set the keys first, and
 * tests of persistence build a second store over a reopened defaults object. Bookmarks let a
 * renamed file be found from its old path, which is why those tests create and rename real files.
 * Signal spies on the defaults tell calls that merely read from calls that write.
 */
#include "TestSupport.h"
#include "foundation/Bookmark.h"
#include "foundation/UserDefaults.h"
#include "recents/RecentMarkdownStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using Platform::UserDefaults;

// Keeps the order of the paths, so comparing the result with urls() checks order as well as
// membership.
QList<QUrl> urlsOf(const QStringList &paths) {
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls.append(QUrl::fromLocalFile(p));
    return urls;
}

// A scratch defaults file and real files in a scratch folder.
class RecentMarkdownStoreTest : public ::testing::Test {
protected:
    QString file(const QString &name) { return m_dir.write(name, "# " + name.toUtf8()); }
    // Loads the same path into a new object, so a test sees what reached the disk and not what the
    // old object held in memory.
    std::unique_ptr<UserDefaults> reopenDefaults() { return std::make_unique<UserDefaults>(m_defaultsPath); }
    // A missing key and a stored empty array both come back as an empty list; a test that must
    // tell them apart asks arrayForKey itself.
    QVariantList storedEntries() { return m_defaults->arrayForKey(RecentMarkdownStore::defaultsKey).value_or(QVariantList()); }
    // The defaults file as another program reads it.
    QJsonObject fileOnDisk() { return QJsonDocument::fromJson(TestSupport::fileContents(m_defaultsPath)).object(); }

    // Declaration order matters here: the path is built from the folder, and the defaults object
    // is opened from the path.
    TestSupport::ScratchDir m_dir;
    QString m_defaultsPath = m_dir.filePath("defaults.json");
    std::unique_ptr<UserDefaults> m_defaults = reopenDefaults();
    std::shared_ptr<Platform::Bookmark> m_bookmarks = Platform::Bookmark::standard();
};

TEST_F(RecentMarkdownStoreTest, NewestFirstOnePerPathAtMostTen) {
    RecentMarkdownStore store(*m_defaults, m_bookmarks);
    QStringList paths;
    // Eleven files are one more than the list holds. Prepending keeps paths newest first, n10 down
    // to n0, so removeLast below drops n0.
    for (int i = 0; i < 11; ++i) {
        paths.prepend(file(QStringLiteral("n%1.md").arg(i)));
        store.add(QUrl::fromLocalFile(paths.constFirst()));
    }
    paths.removeLast(); // the oldest went
    EXPECT_EQ(store.urls(), urlsOf(paths));

    // Index 4 is n6.md. Adding a listed path moves it to the front, giving n6, n10, n9, n8, n7, n5
    // and so on, still ten entries.
    store.add(QUrl::fromLocalFile(paths[4]));
    paths.move(4, 0);
    EXPECT_EQ(store.urls(), urlsOf(paths));

    // A path with ".." is the same file as its standard form.
    store.add(QUrl::fromLocalFile(m_dir.path() + "/sub/../n3.md"));
    store.add(QUrl::fromLocalFile(m_dir.filePath("n3.md")));
    EXPECT_EQ(store.urls().count(QUrl::fromLocalFile(m_dir.filePath("n3.md"))), 1);
    EXPECT_EQ(store.urls().constFirst(), QUrl::fromLocalFile(m_dir.filePath("n3.md")));
    EXPECT_EQ(store.urls().size(), 10);
}

TEST_F(RecentMarkdownStoreTest, ListAndBookmarksPersistIntoANewStore) {
    const QString a = file("a.md");
    const QString b = file("b.md");
    {
        // The block ends this store before its defaults object is replaced below.
        RecentMarkdownStore store(*m_defaults, m_bookmarks);
        store.add(QUrl::fromLocalFile(a));
        store.add(QUrl::fromLocalFile(b));
        store.add(QUrl::fromLocalFile(m_dir.filePath("not there.md"))); // no bookmark can be made
    }
    // Dictionaries and data are tagged in the defaults file ({"$dict": …}, {"$data": base64}).
    const QJsonArray onDisk = fileOnDisk().value("RecentMarkdownEntries").toArray();
    ASSERT_EQ(onDisk.size(), 3);
    // Unwraps the tagged dictionary at index i; index 0 is the file added last.
    const auto entry = [&](int i) { return onDisk[i].toObject().value("$dict").toObject(); };
    EXPECT_EQ(entry(0).value("path").toString(), m_dir.filePath("not there.md"));
    EXPECT_FALSE(entry(0).contains("bookmark"));
    EXPECT_EQ(entry(1).value("path").toString(), b);
    EXPECT_TRUE(entry(1).value("bookmark").toObject().contains("$data"));

    m_defaults = reopenDefaults();
    // The spy is attached before the store is built, so a write during loading would be counted.
    QSignalSpy changes(m_defaults.get(), &UserDefaults::changed);
    RecentMarkdownStore reopened(*m_defaults, m_bookmarks);
    EXPECT_EQ(reopened.urls(), urlsOf({m_dir.filePath("not there.md"), b, a}));
    EXPECT_EQ(changes.count(), 0) << "loading writes nothing";
    // The bookmarks came back: a moved file is still found.
    ASSERT_TRUE(QFile::rename(a, m_dir.filePath("a moved.md")));
    EXPECT_EQ(reopened.resolvedURL(QUrl::fromLocalFile(a)), QUrl::fromLocalFile(m_dir.filePath("a moved.md")));
}

TEST_F(RecentMarkdownStoreTest, OlderFormatIsReadOnceAndRewritten) {
    struct Case {
        const char *name;
        QVariant entries; // invalid: none stored
        QVariant legacy;
        QStringList expected;
    };
    // These three files are never created, so no bookmark can be made for them when the list is
    // rewritten.
    const QString a = m_dir.filePath("a.md"), b = m_dir.filePath("b.md"), c = m_dir.filePath("c.md");
    // One element that is no dictionary rejects the whole newer list, so c is lost and the older
    // list supplies a. Odd members inside dictionaries cost less: a text bookmark is ignored while
    // its path c stays, and entries whose path is absent or a number are skipped, leaving c and a.
    // The older list is all or nothing too: one number beside a yields an empty list.
    const Case cases[] = {
        {"only the older list", QVariant(), QStringList{a, b}, {a, b}},
        {"an entry that is no dictionary", QVariantList{QVariantMap{{"path", c}}, QString("x")}, QStringList{a}, {a}},
        {"a valid newer list wins, even empty", QVariantList{}, QStringList{a, b}, {}},
        {"newer list with odd members",
         QVariantList{QVariantMap{{"path", c}, {"bookmark", QString("text")}}, QVariantMap{{"bookmark", QByteArray("b")}},
                      QVariantMap{{"path", qint64(3)}}, QVariantMap{{"path", a}}},
         QStringList{b},
         {c, a}},
        {"older list holding a number", QVariant(), QVariantList{a, qint64(1)}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A separate defaults file for each case keeps one case's keys out of the next.
        m_defaults->resetForTesting(m_dir.filePath(QString("defaults-%1.json").arg(k.name)));
        // An empty list is still a valid QVariant, so the third case stores its key while the
        // first and last leave it unset.
        if (k.entries.isValid()) {
            ASSERT_TRUE(m_defaults->setValue(RecentMarkdownStore::defaultsKey, k.entries));
        }
        ASSERT_TRUE(m_defaults->setValue(RecentMarkdownStore::legacyDefaultsKey, k.legacy));
        RecentMarkdownStore store(*m_defaults, m_bookmarks);
        EXPECT_EQ(store.urls(), urlsOf(k.expected));
        EXPECT_TRUE(m_defaults->objectForKey(RecentMarkdownStore::legacyDefaultsKey).isValid()) << "read, not removed";
        // Entries without a bookmark resolve to themselves.
        for (const QUrl &url : store.urls())
            EXPECT_EQ(store.resolvedURL(url), url);
        // The first change writes the list in the newer format and drops the older key.
        store.add(QUrl::fromLocalFile(file("new.md")));
        EXPECT_FALSE(m_defaults->objectForKey(RecentMarkdownStore::legacyDefaultsKey).isValid());
        const QVariantList stored = storedEntries();
        // The loaded entries follow the new one in their old order: the case expecting c and a now
        // stores new.md, c, a.
        ASSERT_EQ(stored.size(), k.expected.size() + 1);
        EXPECT_EQ(stored[0].toMap().value("path").toString(), m_dir.filePath("new.md"));
        for (qsizetype i = 0; i < k.expected.size(); ++i) {
            EXPECT_EQ(stored[i + 1].toMap().value("path").toString(), k.expected[i]);
            EXPECT_FALSE(stored[i + 1].toMap().contains("bookmark"));
        }
    }
}

// Loading and removing leave a list above the limit as it is. From f0 to f14, removing f3 leaves
// 14; adding f9 moves it to the front and keeps f0, f1, f2, f4 to f8 and f10 behind it, so f10 is
// last and f11 to f14 are cut.
TEST_F(RecentMarkdownStoreTest, LongStoredListIsCutOnlyByAdd) {
    QVariantList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.append(QVariantMap{{"path", m_dir.filePath(QString("f%1.md").arg(i))}});
    ASSERT_TRUE(m_defaults->setValue(RecentMarkdownStore::defaultsKey, fifteen));
    RecentMarkdownStore store(*m_defaults, m_bookmarks);
    EXPECT_EQ(store.urls().size(), 15);
    store.remove(QUrl::fromLocalFile(m_dir.filePath("f3.md")));
    EXPECT_EQ(store.urls().size(), 14);
    store.add(QUrl::fromLocalFile(m_dir.filePath("f9.md")));
    EXPECT_EQ(store.urls().size(), 10);
    EXPECT_EQ(store.urls().constFirst(), QUrl::fromLocalFile(m_dir.filePath("f9.md")));
    EXPECT_EQ(store.urls().constLast(), QUrl::fromLocalFile(m_dir.filePath("f10.md")));
    store.clear();
    EXPECT_TRUE(store.urls().isEmpty());
    EXPECT_EQ(storedEntries().size(), 0);
    // Clearing stores an empty array instead of deleting the key. The difference counts, because a
    // valid empty list takes precedence over an older one.
    EXPECT_TRUE(m_defaults->arrayForKey(RecentMarkdownStore::defaultsKey).has_value());
}

TEST_F(RecentMarkdownStoreTest, RemoveAlwaysRewritesResolveOfAStrangerWritesNothing) {
    ASSERT_TRUE(m_defaults->setValue(RecentMarkdownStore::legacyDefaultsKey, QStringList{m_dir.filePath("old.md")}));
    RecentMarkdownStore store(*m_defaults, m_bookmarks);
    QSignalSpy changes(m_defaults.get(), &UserDefaults::changed);
    const QUrl stranger = QUrl::fromLocalFile(m_dir.filePath("stranger.md"));
    EXPECT_EQ(store.resolvedURL(stranger), stranger);
    EXPECT_EQ(changes.count(), 0);
    // The URL is not listed, so the list stays the same, yet the call still writes and thereby
    // converts the older format.
    store.remove(stranger);
    EXPECT_EQ(store.urls(), urlsOf({m_dir.filePath("old.md")}));
    EXPECT_EQ(storedEntries().size(), 1);
    EXPECT_FALSE(m_defaults->objectForKey(RecentMarkdownStore::legacyDefaultsKey).isValid());
    EXPECT_FALSE(fileOnDisk().contains("RecentMarkdownPaths"));
}

TEST_F(RecentMarkdownStoreTest, MovedFileIsFollowedAndKeepsOneEntryAtTheFront) {
    const QString moved = file("notes/plan.md");
    const QString other = file("notes/other.md");
    RecentMarkdownStore store(*m_defaults, m_bookmarks);
    store.add(QUrl::fromLocalFile(moved));
    store.add(QUrl::fromLocalFile(other));
    const QString target = m_dir.filePath("notes/archive/plan 2.md");
    // QFile::rename does not create missing folders, so the target's folder must exist first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::rename(moved, target));

    // Before this call the list is other, moved. Resolving also brings the entry to the front,
    // hence target, other below and not the reverse.
    const QUrl resolved = store.resolvedURL(QUrl::fromLocalFile(moved));
    EXPECT_EQ(resolved, QUrl::fromLocalFile(target));
    EXPECT_EQ(store.urls(), urlsOf({target, other})) << "the old path's entry is replaced";
    // The fresh bookmark is saved: a new store follows the file from its new path without
    // rewriting anything.
    m_defaults = reopenDefaults();
    RecentMarkdownStore reopened(*m_defaults, m_bookmarks);
    EXPECT_EQ(reopened.urls(), urlsOf({target, other}));
    // Attached after loading, so the count covers the resolve alone.
    QSignalSpy changes(m_defaults.get(), &UserDefaults::changed);
    EXPECT_EQ(reopened.resolvedURL(QUrl::fromLocalFile(target)), QUrl::fromLocalFile(target));
    EXPECT_EQ(changes.count(), 0) << "a bookmark that is not stale changes nothing";
}

TEST_F(RecentMarkdownStoreTest, DeletedOrImpostorFileResolvesToTheGivenUrlAndIsDroppedByTheCaller) {
    const QString deleted = file("deleted.md");
    const QString kept = file("kept.md");
    const QString impostor = file("impostor.md");
    const auto identity = Platform::Bookmark::identityOf(impostor);
    // The case rests on birth times, so the test stops here if the file system reports none.
    ASSERT_TRUE(identity && identity->birthTime);
    Platform::Bookmark::Identity reused = *identity;
    // Flipping the lowest bit always gives a different second: 100 becomes 101, and 101 becomes
    // 100. The rest of the identity still matches impostor.md, so birth time alone must rule it
    // out.
    reused.birthTime->second ^= 1; // the impostor holds the inode, but was born at another time
    const QString gone = m_dir.filePath("was here.md");
    // Stored before the store is built, since it reads its list then. The bookmark pairs a path
    // with no file and the altered identity.
    ASSERT_TRUE(m_defaults->setValue(
        RecentMarkdownStore::defaultsKey,
        QVariantList{QVariantMap{{"path", gone}, {"bookmark", Platform::Bookmark::encode({gone, reused})}}}));
    RecentMarkdownStore store(*m_defaults, m_bookmarks);
    store.add(QUrl::fromLocalFile(kept));
    store.add(QUrl::fromLocalFile(deleted));
    ASSERT_TRUE(QFile::remove(deleted));

    QSignalSpy changes(m_defaults.get(), &UserDefaults::changed);
    for (const QString &path : {deleted, gone}) {
        const QUrl url = QUrl::fromLocalFile(path);
        EXPECT_EQ(store.resolvedURL(url), url) << path.toStdString();
    }
    // A failed resolve neither writes nor drops the entry; removal is left to the caller.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store.urls(), urlsOf({deleted, kept, gone}));
    // What the document window does when the read then fails.
    store.remove(QUrl::fromLocalFile(deleted));
    store.remove(QUrl::fromLocalFile(gone));
    EXPECT_EQ(store.urls(), urlsOf({kept}));
}

TEST_F(RecentMarkdownStoreTest, ChangeNoticeComesBeforeEachChange) {
    RecentMarkdownStore store(*m_defaults, m_bookmarks);
    QList<QList<QUrl>> seenBefore;
    QList<QList<QUrl>> seenAfter;
    // Declared after the lists the lambdas fill, so it is destroyed first and takes the
    // connections with it.
    QObject context;
    QObject::connect(&store, &RecentMarkdownStore::urlsAboutToChange, &context, [&] { seenBefore.append(store.urls()); });
    QObject::connect(&store, &RecentMarkdownStore::urlsChanged, &context,
                     [&](const QList<QUrl> &urls) { seenAfter.append(urls); });
    const QString a = file("a.md");
    store.add(QUrl::fromLocalFile(a));
    store.remove(QUrl::fromLocalFile(a));
    store.clear();
    // Reading urls() inside the first signal still gives the old list. The last pair comes from
    // clear() on a list that remove() had already emptied: both signals are sent even when nothing
    // differs.
    EXPECT_EQ(seenBefore, (QList<QList<QUrl>>{{}, urlsOf({a}), {}}));
    EXPECT_EQ(seenAfter, (QList<QList<QUrl>>{urlsOf({a}), {}, {}}));
}

} // namespace
