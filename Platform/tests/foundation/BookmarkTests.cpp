/*
 * Checks that a bookmark, an encoded record of a path plus device, inode and birth time, leads
 * back to its file or folder after renames and moves. The fixture tests create a bookmark, change
 * the disk and resolve it, looking at the URL and at the stale flag, which is set when the
 * recorded place or identity no longer holds. The others cover the identity comparison and the
 * encoded format directly, including input that must be refused.
 */
#include "TestSupport.h"
#include "foundation/Bookmark.h"

#include <QDir>
#include <QFile>

namespace {

using Platform::Bookmark;

class BookmarkTest : public ::testing::Test {
protected:
    // A failed create is recorded as a test failure and yields an empty array, which decode
    // refuses.
    QByteArray bookmarkOf(const QString &path) {
        const auto made = Bookmark::standard()->create(QUrl::fromLocalFile(path));
        EXPECT_TRUE(made) << path.toStdString();
        return made.value_or(QByteArray());
    }
    // Creates the destination's folder first, since a rename does not. QFile::rename returns false
    // when the destination already exists.
    bool move(const QString &from, const QString &to) {
        QDir().mkpath(QFileInfo(to).absolutePath());
        return QFile::rename(from, to);
    }

    TestSupport::ScratchDir m_dir;
};

TEST_F(BookmarkTest, FindsTheFileAtItsPathOrWhereItMoved) {
    struct Case {
        const char *name;
        const char *from;
        const char *to; // nullptr: left in place
    };
    const Case cases[] = {
        {"in place", "notes/a.md", nullptr},
        {"renamed in its folder", "notes/b.md", "notes/b renamed.md"},
        {"moved into a subfolder", "notes/c.md", "notes/archive/c.md"},
        {"moved two levels down", "notes/d.md", "notes/archive/2024/d.md"},
        {"its folder renamed", "old folder/e.md", "new folder/e.md"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = m_dir.write(c.from, c.name);
        const QByteArray bookmark = bookmarkOf(from);
        QString expected = from;
        if (c.to) {
            expected = m_dir.filePath(c.to);
            // Here the folder itself has to be renamed. Using move() would create "new folder" and
            // carry only the file over, leaving the old folder in place.
            if (QString(c.name) == "its folder renamed")
                ASSERT_TRUE(QDir(m_dir.path()).rename("old folder", "new folder"));
            else
                ASSERT_TRUE(move(from, expected));
        }
        const auto resolution = Bookmark::standard()->resolve(bookmark);
        ASSERT_TRUE(resolution);
        EXPECT_EQ(resolution->url, QUrl::fromLocalFile(expected));
        // Only the case left in place is fresh; wherever the file was found elsewhere, the
        // bookmark needs making anew.
        EXPECT_EQ(resolution->stale, c.to != nullptr);
    }
}

TEST_F(BookmarkTest, AFolderIsFoundWhereItMoved) {
    // One folder is renamed beside its old place, the other goes one level down into a folder that
    // does not exist until mkpath makes it.
    const std::pair<const char *, const char *> moves[] = {
        {"work/notes", "work/renamed"},
        {"work/drafts", "work/archive/drafts"},
    };
    for (const auto &[from, to] : moves) {
        SCOPED_TRACE(to);
        m_dir.write(QString::fromUtf8(from) + "/a.md", "a");
        const QByteArray bookmark = bookmarkOf(m_dir.filePath(from));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_dir.filePath(to)).path()));
        ASSERT_TRUE(QDir().rename(m_dir.filePath(from), m_dir.filePath(to)));
        const auto resolution = Bookmark::standard()->resolve(bookmark);
        ASSERT_TRUE(resolution);
        EXPECT_EQ(resolution->url, QUrl::fromLocalFile(m_dir.filePath(to)));
        EXPECT_TRUE(resolution->stale);
    }
}

TEST_F(BookmarkTest, AFileReplacedAtItsPathIsThatPathAndStale) {
    const QString path = m_dir.write("a.md", "one");
    const QByteArray bookmark = bookmarkOf(path);
    // An atomic save: a new file renamed over the old one, so a new inode.
    const QString next = m_dir.write("a.md.tmp", "two");
    // The POSIX call replaces an existing destination in one step; QFile::rename would refuse it.
    ASSERT_TRUE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0);
    const auto resolution = Bookmark::standard()->resolve(bookmark);
    ASSERT_TRUE(resolution);
    // The path wins although the inode differs, and the stale flag reports the difference.
    EXPECT_EQ(resolution->url, QUrl::fromLocalFile(path));
    EXPECT_TRUE(resolution->stale);
}

TEST_F(BookmarkTest, DeletedFarAwayOrReusedInodeIsNotFound) {
    const QString deleted = m_dir.write("gone.md", "x");
    const QByteArray deletedBookmark = bookmarkOf(deleted);
    ASSERT_TRUE(QFile::remove(deleted));
    EXPECT_FALSE(Bookmark::standard()->resolve(deletedBookmark));

    const QString far = m_dir.write("deep/a.md", "x");
    const QByteArray farBookmark = bookmarkOf(far);
    // Three folders below its old one. The move to notes/archive/2024 in the test above is two
    // below and is still found.
    ASSERT_TRUE(move(far, m_dir.filePath("deep/one/two/three/a.md")));
    EXPECT_FALSE(Bookmark::standard()->resolve(farBookmark)) << "beyond the search depth";

    // A file holding the recorded inode, but born at another time (or with no known birth time):
    // an unrelated file that got the number after the recorded one was deleted.
    const QString unrelated = m_dir.write("unrelated.md", "y");
    const auto identity = Bookmark::identityOf(unrelated);
    ASSERT_TRUE(identity);
    ASSERT_TRUE(identity->birthTime) << "the scratch folder's file system keeps birth times";
    Bookmark::Identity otherBirth = *identity;
    // The pair is seconds and nanoseconds, so this is a birth one hour earlier.
    otherBirth.birthTime->first -= 3600;
    Bookmark::Identity noBirth = *identity;
    noBirth.birthTime.reset();
    for (const auto &recorded : {otherBirth, noBirth}) {
        // Nothing exists at the recorded path, so only a search by identity could lead to
        // unrelated.md, which lies in the same folder with the same device and inode.
        const QByteArray forged = Bookmark::encode({m_dir.filePath("was here.md"), recorded});
        EXPECT_FALSE(Bookmark::standard()->resolve(forged));
    }
    // The counterpart: the same missing path with the true identity does resolve, so the refusals
    // above come from the birth time alone.
    const QByteArray genuine = Bookmark::encode({m_dir.filePath("was here.md"), *identity});
    ASSERT_TRUE(Bookmark::standard()->resolve(genuine));
    EXPECT_EQ(Bookmark::standard()->resolve(genuine)->url, QUrl::fromLocalFile(unrelated));
}

TEST(BookmarkIdentityTest, SameFileNeedsDeviceInodeAndAKnownEqualBirthTime) {
    const Bookmark::Identity base{8, 100, std::pair<qint64, quint32>(1700000000, 5)};
    struct Case {
        const char *name;
        Bookmark::Identity candidate;
        Bookmark::Identity recorded;
        bool same;
    };
    // The last case matters because two empty optionals compare equal: a plain == on the birth
    // times would call these the same file. An unknown birth time must count as no match, even on
    // both sides.
    const Case cases[] = {
        {"all equal", base, base, true},
        {"other device", {9, 100, base.birthTime}, base, false},
        {"other inode", {8, 101, base.birthTime}, base, false},
        {"other nanoseconds", {8, 100, std::pair<qint64, quint32>(1700000000, 6)}, base, false},
        {"candidate without birth time", {8, 100, std::nullopt}, base, false},
        {"recorded without birth time", base, {8, 100, std::nullopt}, false},
        {"neither has one", {8, 100, std::nullopt}, {8, 100, std::nullopt}, false},
    };
    // The recorded identity is the first argument, while the cases list the candidate first.
    for (const Case &c : cases)
        EXPECT_EQ(Bookmark::sameFile(c.recorded, c.candidate), c.same) << c.name;
}

TEST(BookmarkFormatTest, RoundTripsAndRefusesWhatIsNotABookmark) {
    // Both numbers need more than the 53 bits a JSON number read as a double keeps exactly, and
    // exceed a signed 64-bit integer; the format holds them as strings. The birth time is before
    // 1970, with the largest nanosecond count.
    const Bookmark::Record record{"/tmp/ä b.md", {0xFFFFFFFF00000001ull, 0xFFFFFFFFFFFFFFF0ull,
                                                   std::pair<qint64, quint32>(-5, 999999999)}};
    const auto decoded = Bookmark::decode(Bookmark::encode(record));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->path, record.path);
    EXPECT_EQ(decoded->identity, record.identity);
    // After the input that is not a JSON object, each record has one fault: another version, a
    // relative path, a device that is not a number, no path. Resolving must give nothing as well,
    // not just decoding.
    for (const QByteArray &bad : {QByteArray(), QByteArray("not json"), QByteArray("[]"),
                                 QByteArray(R"({"v":2,"path":"/a","device":"1","inode":"2"})"),
                                 QByteArray(R"({"v":1,"path":"relative.md","device":"1","inode":"2"})"),
                                 QByteArray(R"({"v":1,"path":"/a","device":"x","inode":"2"})"),
                                 QByteArray(R"({"v":1,"device":"1","inode":"2"})")}) {
        EXPECT_FALSE(Bookmark::decode(bad)) << bad.toStdString();
        EXPECT_FALSE(Bookmark::standard()->resolve(bad));
    }
    // Creation gives nothing for a remote URL or for a local path where no file exists, as there
    // is no identity to record.
    EXPECT_FALSE(Bookmark::standard()->create(QUrl("https://example.org/a.md")));
    EXPECT_FALSE(Bookmark::standard()->create(QUrl::fromLocalFile("/nonexistent/corvane/a.md")));
}

TEST_F(BookmarkTest, AccessSucceedsWhenTheFileIsReachable) {
    const QString path = m_dir.write("a.md", "x");
    // A successful start is paired with a stop. The missing file below gives false, so there is no
    // access to end.
    EXPECT_TRUE(Bookmark::standard()->startAccessing(QUrl::fromLocalFile(path)));
    Bookmark::standard()->stopAccessing(QUrl::fromLocalFile(path));
    EXPECT_FALSE(Bookmark::standard()->startAccessing(QUrl::fromLocalFile(m_dir.filePath("none.md"))));
}

} // namespace
