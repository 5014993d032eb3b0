#include "PoolGate.h"
#include "TestSupport.h"
#include "fakes/FakeBookmark.h"
#include "foundation/CancellationError.h"
#include "foundation/UserDefaults.h"
#include "workspace/WorkspaceIndexError.h"
#include "workspace/WorkspaceManager.h"
#include "workspace/WorkspaceWatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <utility>

namespace {

using TestSupport::ScratchDir;
using namespace std::chrono_literals;

const QString bookmarkKey = QStringLiteral("KnowledgeWorkspaceBookmark");

// Path and title are joined, as in "a.md=Alpha", so one list shows both a renamed file and a
// changed heading.
QStringList paths(const WorkspaceSnapshot &snapshot) {
    QStringList out;
    for (const auto &d : snapshot.documents())
        out.append(d.relativePath() + u'=' + d.title());
    return out;
}

class WorkspaceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_unique<Platform::UserDefaults>(scratch.filePath("defaults.json"));
        folder.write("a.md", "# Alpha\nSee [[Beta]]. #plan\n");
        folder.write("b.md", "# Beta\nplain\n");
        makeManager();
    }

    // Plays the start of a new run: the old manager goes first, while defaults and bookmarks stay,
    // so what one manager stored is there for the next. published is cleared before subscribing,
    // because the subscription delivers the current snapshot at once and that one has to be the
    // first entry.
    void makeManager() {
        manager.reset();
        manager = std::make_unique<WorkspaceManager>(*defaults, bookmarkKey, bookmarks);
        manager->setRefreshDelayForTesting(100ms);
        published.clear();
        manager->updates(&context, [this](const WorkspaceSnapshot &s) { published.append(s); });
    }

    int accessesHeld() const {
        int held = 0;
        for (const QString &path : {folder.path(), other.path()})
            held += bookmarks->started(QUrl::fromLocalFile(path)) - bookmarks->stopped(QUrl::fromLocalFile(path));
        return held;
    }
    // The folder the stored bookmark records, if any.
    std::optional<QString> bookmarkedPath() const {
        const auto data = defaults->dataForKey(bookmarkKey);
        const auto record = data ? Platform::Bookmark::decode(*data) : std::nullopt;
        return record ? std::optional<QString>(record->path) : std::nullopt;
    }
    void open(const QString &path) { TestSupport::await(manager->openWorkspace(QUrl::fromLocalFile(path))); }
    bool waitForPublications(qsizetype n) {
        return TestSupport::waitUntil([&] { return published.size() >= n; }, 20s);
    }
    bool waitForNote(const QString &entry) {
        return TestSupport::waitUntil([&] { return paths(published.last()).contains(entry); }, 20s);
    }
    // Enough notes that no build ends before the next call begins (a build that has ended by the
    // time it is awaited resumes its caller at once).
    static void fill(const ScratchDir &dir) {
        for (int i = 0; i < 400; ++i)
            dir.write(QStringLiteral("many/n%1.md").arg(i), QByteArray("# N\n").repeated(50));
    }

    // Members are destroyed in reverse order of declaration, so the manager goes before the
    // context, the bookmarks and the defaults it was given. Moving it above them would leave it
    // alive after they are gone.
    ScratchDir scratch, folder, other;
    std::unique_ptr<Platform::UserDefaults> defaults;
    std::shared_ptr<Platform::FakeBookmark> bookmarks = std::make_shared<Platform::FakeBookmark>();
    QObject context;
    std::unique_ptr<WorkspaceManager> manager;
    QList<WorkspaceSnapshot> published; // the first is the one current at subscription
};

// The count runs 1 at subscription, 2 after the open, 3 after opening the same folder again, 4
// after the refresh, 5 after the close and 6 after the second close. A refresh with nothing open
// and an open that fails leave it unchanged.
TEST_F(WorkspaceManagerTest, OpenRefreshAndCloseEachPublishOnce) {
    ASSERT_EQ(published, QList<WorkspaceSnapshot>{WorkspaceSnapshot()});
    TestSupport::await(manager->refresh()); // nothing open: nothing happens
    EXPECT_EQ(published.size(), 1);
    EXPECT_TRUE(manager->search("plan").isEmpty());

    open(folder.path());
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(paths(published.last()), (QStringList{"a.md=Alpha", "b.md=Beta"}));
    EXPECT_EQ(manager->snapshot(), published.last());
    EXPECT_EQ(manager->search("plan").size(), 1);
    EXPECT_EQ(manager->backlinks(QUrl::fromLocalFile(folder.filePath("b.md"))).size(), 1);
    EXPECT_EQ(bookmarkedPath(), folder.path());
    ASSERT_NE(manager->watcher(), nullptr);
    EXPECT_TRUE(manager->watcher()->isComplete());

    open(folder.path()); // the same folder again: one access remains
    EXPECT_EQ(published.size(), 3);
    EXPECT_EQ(accessesHeld(), 1);

    TestSupport::await(manager->refresh());
    EXPECT_EQ(published.size(), 4);
    EXPECT_NE(published[3], published[2]); // a new build, a new date

    EXPECT_THROW(open(folder.filePath("a.md")), WorkspaceIndexError); // not a folder: nothing changes
    EXPECT_EQ(published.size(), 4);
    EXPECT_EQ(manager->snapshot().rootURL(), QUrl::fromLocalFile(folder.path()));
    EXPECT_EQ(accessesHeld(), 1);

    manager->closeWorkspace();
    EXPECT_EQ(published.last(), WorkspaceSnapshot());
    EXPECT_EQ(manager->watcher(), nullptr);
    EXPECT_FALSE(defaults->dataForKey(bookmarkKey));
    EXPECT_TRUE(bookmarks->balanced());
    TestSupport::await(manager->refresh());
    EXPECT_EQ(published.size(), 5);
    manager->closeWorkspace(); // closing again publishes the empty snapshot once more
    EXPECT_EQ(published.size(), 6);
}

TEST_F(WorkspaceManagerTest, ChangesOnDiskPublishAnUpdatedSnapshotAfterThePause) {
    open(folder.path());
    struct Change {
        const char *name;
        std::function<void()> make;
        QStringList expected;
    };
    // The rows build on one another: rename needs the file that create made, and delete removes
    // the renamed one. The last row adds text without touching path or title, so its expected list
    // equals the one before; the new publication and the later search for tag:late show that the
    // file was read again.
    const std::vector<Change> changes{
        {"create", [&] { folder.write("c.md", "# Gamma\n"); }, {"a.md=Alpha", "b.md=Beta", "c.md=Gamma"}},
        {"change", [&] { folder.write("c.md", "# Gamma two\n"); }, {"a.md=Alpha", "b.md=Beta", "c.md=Gamma two"}},
        {"rename", [&] { QFile::rename(folder.filePath("c.md"), folder.filePath("d.md")); },
         {"a.md=Alpha", "b.md=Beta", "d.md=Gamma two"}},
        {"delete", [&] { QFile::remove(folder.filePath("d.md")); }, {"a.md=Alpha", "b.md=Beta"}},
        {"new subfolder", [&] { folder.write("new/e.md", "# Epsilon\n"); }, {"a.md=Alpha", "b.md=Beta", "new/e.md=Epsilon"}},
        {"inside the new subfolder", [&] { folder.write("new/f.md", "# Phi\n"); },
         {"a.md=Alpha", "b.md=Beta", "new/e.md=Epsilon", "new/f.md=Phi"}},
        {"in place", [&] {
             QFile file(folder.filePath("new/f.md"));
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more #late\n");
         }, {"a.md=Alpha", "b.md=Beta", "new/e.md=Epsilon", "new/f.md=Phi"}},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        const qsizetype before = published.size();
        change.make();
        ASSERT_TRUE(waitForPublications(before + 1));
        EXPECT_EQ(paths(published.last()), change.expected);
    }
    EXPECT_EQ(manager->search("tag:late").size(), 1);
    // A change inside a hidden folder starts nothing; the next visible one does.
    const qsizetype before = published.size();
    folder.write(".git/objects/x", "x");
    folder.write("g.md", "# G\n");
    ASSERT_TRUE(waitForPublications(before + 1));
    // The five are a.md, b.md, new/e.md, new/f.md and g.md; the file under .git is not listed.
    EXPECT_EQ(paths(published.last()).size(), 5);
    EXPECT_EQ(published.size(), before + 1);
}

TEST_F(WorkspaceManagerTest, ABurstOfChangesGivesOneReindexAfterTheLast) {
    manager->setRefreshDelayForTesting(WorkspaceManager::refreshDelay);
    open(folder.path());
    const qsizetype before = published.size();
    int written = 0;
    QElapsedTimer sinceLast;
    QTimer writer;
    writer.setInterval(100);
    QObject::connect(&writer, &QTimer::timeout, &context, [&] {
        folder.write(QStringLiteral("burst-%1.md").arg(written), "# Burst\n");
        // Restarted at each write, so quiet is measured from the last one. If the pause were
        // counted from the first write instead, the publication could come while the timer is
        // still writing, with written below 10.
        sinceLast.start();
        if (++written == 10)
            writer.stop();
    });
    writer.start();
    ASSERT_TRUE(waitForPublications(before + 1));
    const qint64 quiet = sinceLast.elapsed();
    EXPECT_EQ(written, 10);
    EXPECT_GE(quiet, 640);
    EXPECT_EQ(published.last().documents().size(), 12);
    // and nothing more follows: the next publication is the one this test causes
    folder.write("later.md", "# Later\n");
    ASSERT_TRUE(waitForPublications(before + 2));
    // Thirteen is a.md, b.md, the ten burst notes and later.md. A second publication for the burst
    // would have taken this place in the list and shown 12 documents.
    EXPECT_EQ(published[before + 1].documents().size(), 13);
}

TEST_F(WorkspaceManagerTest, ABuildThatEndsAfterACloseOrALaterOpenIsDropped) {
    // Each step holds the pool while it starts its calls, so no build can end before the next
    // call begins, however loaded the machine (a build that has ended by the time it is awaited
    // resumes its caller at once).
    for (int i = 0; i < 400; ++i) {
        folder.write(QStringLiteral("many/n%1.md").arg(i), QByteArray("# N\n").repeated(50));
        other.write(QStringLiteral("many/n%1.md").arg(i), QByteArray("# N\n").repeated(50));
    }
    open(folder.path());
    const qsizetype opened = published.size();

    // close while a re-index builds
    auto gate = std::make_unique<TestSupport::PoolGate>();
    auto refreshing = manager->refresh();
    manager->closeWorkspace();
    gate.reset();
    EXPECT_THROW(TestSupport::await(std::move(refreshing)), CancellationError);
    EXPECT_EQ(published.size(), opened + 1);
    EXPECT_EQ(manager->snapshot(), WorkspaceSnapshot());
    EXPECT_EQ(manager->watcher(), nullptr);

    // two opens in a row: the later wins, whichever build ends first
    gate = std::make_unique<TestSupport::PoolGate>();
    auto first = manager->openWorkspace(QUrl::fromLocalFile(folder.path()));
    auto second = manager->openWorkspace(QUrl::fromLocalFile(other.path()));
    gate.reset();
    EXPECT_THROW(TestSupport::await(std::move(first)), CancellationError);
    TestSupport::await(std::move(second));
    EXPECT_EQ(manager->snapshot().rootURL(), QUrl::fromLocalFile(other.path()));
    EXPECT_EQ(published.size(), opened + 2);
    EXPECT_EQ(accessesHeld(), 1);
    EXPECT_EQ(bookmarkedPath(), other.path());

    // an open during a re-index of the previous folder: the re-index is dropped
    gate = std::make_unique<TestSupport::PoolGate>();
    auto reindex = manager->refresh();
    auto third = manager->openWorkspace(QUrl::fromLocalFile(folder.path()));
    gate.reset();
    EXPECT_THROW(TestSupport::await(std::move(reindex)), CancellationError);
    TestSupport::await(std::move(third));
    EXPECT_EQ(manager->snapshot().rootURL(), QUrl::fromLocalFile(folder.path()));
    ASSERT_NE(manager->watcher(), nullptr);
    EXPECT_EQ(manager->watcher()->rootURL(), QUrl::fromLocalFile(folder.path()));
}

TEST_F(WorkspaceManagerTest, AFailedOpenDuringAReindexStillLetsTheIndexCatchUp) {
    fill(folder);
    manager->setRefreshDelayForTesting(1h); // the watcher's own re-index never comes in time
    open(folder.path());
    const qsizetype before = published.size();
    folder.write("late.md", "# Late\n");
    // The pool is held until the open has begun, so the re-index cannot end before it.
    auto gate = std::make_unique<TestSupport::PoolGate>();
    auto reindex = manager->refresh();
    auto failing = manager->openWorkspace(QUrl::fromLocalFile(folder.filePath("a.md"))); // a file as the folder
    gate.reset();
    EXPECT_THROW(TestSupport::await(std::move(failing)), WorkspaceIndexError);
    EXPECT_THROW(TestSupport::await(std::move(reindex)), CancellationError);
    ASSERT_TRUE(waitForPublications(before + 1));
    EXPECT_TRUE(paths(published.last()).contains("late.md=Late"));
    EXPECT_EQ(manager->snapshot().rootURL(), QUrl::fromLocalFile(folder.path()));
}

TEST_F(WorkspaceManagerTest, ChangesAroundAReindexAreIndexedByTheNextOne) {
    fill(folder);
    open(folder.path());

    // written while the index is built: the build completes, one more follows
    qsizetype before = published.size();
    auto reindex = manager->refresh();
    folder.write("during.md", "# During\n");
    TestSupport::await(std::move(reindex));
    ASSERT_EQ(published.size(), before + 1);
    ASSERT_TRUE(waitForPublications(before + 2));
    EXPECT_TRUE(waitForNote("during.md=During"));

    // written as the new snapshot is handed out, before the watcher is replaced
    const WorkspaceSnapshot current = manager->snapshot();
    bool written = false;
    manager->updates(&context, [&](const WorkspaceSnapshot &s) {
        if (s != current && !written) {
            written = true;
            folder.write("just-after.md", "# Just after\n");
        }
    });
    TestSupport::await(manager->refresh());
    ASSERT_TRUE(written);
    EXPECT_TRUE(waitForNote("just-after.md=Just after"));
}

TEST_F(WorkspaceManagerTest, ASubscriberThatClosesFromItsCallbackLeavesEveryoneOnTheLastSnapshot) {
    std::vector<QList<WorkspaceSnapshot>> seen(3);
    for (int i = 0; i < 3; ++i) {
        manager->updates(&context, [&, i](const WorkspaceSnapshot &s) {
            seen[size_t(i)].append(s);
            // The check for a root is what ends this. A close publishes an empty snapshot even
            // when nothing is open, so closing on that one too would call this callback again
            // without end. It also passes over the empty snapshot delivered at subscription.
            // Subscribers 0 and 2 sit on either side of the one that closes, and must see the same
            // three snapshots.
            if (i == 1 && s.rootURL())
                manager->closeWorkspace();
        });
    }
    open(folder.path());
    for (const auto &list : seen) {
        ASSERT_EQ(list.size(), 3);
        EXPECT_TRUE(list[1].rootURL());
        EXPECT_EQ(list.last(), WorkspaceSnapshot());
    }
    EXPECT_EQ(published.last(), WorkspaceSnapshot());
    EXPECT_EQ(manager->watcher(), nullptr); // the open stops where the close began
    EXPECT_FALSE(defaults->dataForKey(bookmarkKey));
    EXPECT_TRUE(bookmarks->balanced());
}

// A folder bound onto a mount point, as a disk mounted there; unmounted when the test ends.
class BindMount {
public:
    BindMount(const QString &source, const QString &target) : m_source(source), m_target(target) {}
    ~BindMount() { unmount(); }
    bool mount() {
        m_mounted = ::mount(QFile::encodeName(m_source).constData(), QFile::encodeName(m_target).constData(), nullptr,
                            MS_BIND, nullptr) == 0;
        return m_mounted;
    }
    void unmount() {
        if (std::exchange(m_mounted, false))
            ::umount2(QFile::encodeName(m_target).constData(), MNT_DETACH);
    }

private:
    QString m_source, m_target;
    bool m_mounted = false;
};

TEST_F(WorkspaceManagerTest, TheFolderComesBackAtTheNextStart) {
    BindMount disk(scratch.filePath("device"), scratch.filePath("disk"));
    struct Case {
        const char *name;
        QString folder;                                   // relative to the scratch folder
        std::function<void(const QString &root)> between; // between the two runs
        std::optional<QString> reopens;                   // the folder, relative to the scratch folder
        std::optional<QString> bookmarkAfter;             // what the stored bookmark records then
        std::function<void()> back{};                     // makes the folder reachable again
    };
    const std::vector<Case> cases{
        {"unchanged", "notes", [](const QString &) {}, "notes", "notes"},
        {"moved", "notes", [&](const QString &root) { ASSERT_TRUE(QDir().rename(root, scratch.filePath("moved"))); },
         "moved", "moved"}, // followed by its identity, and the open stores a fresh bookmark
        {"deleted", "notes", [](const QString &root) { ASSERT_TRUE(QDir(root).removeRecursively()); }, std::nullopt,
         "notes"}, // found nowhere: the open fails and the bookmark stays for the next start
        {"unmounted", "disk/notes", [&](const QString &) { disk.unmount(); }, std::nullopt, "disk/notes",
         [&] { ASSERT_TRUE(disk.mount()); }},
        {"replaced by a file", "notes", [&](const QString &root) {
             ASSERT_TRUE(QDir(root).removeRecursively());
             scratch.write("notes", "not a folder");
         }, std::nullopt, "notes"}, // resolves, cannot be opened: kept for the next start
        {"not a bookmark", "notes", [&](const QString &) { defaults->setValue(bookmarkKey, QByteArray("garbage")); },
         std::nullopt, std::nullopt},
        {"not data", "notes", [&](const QString &) { defaults->setValue(bookmarkKey, QStringLiteral("text")); },
         std::nullopt, std::nullopt},
        {"closed", "notes", [&](const QString &) { manager->closeWorkspace(); }, std::nullopt, std::nullopt},
        {"suspended", "notes", [&](const QString &) { manager->suspendWorkspace(); }, "notes", "notes"},
    };
    const auto restart = [&] {
        makeManager(); // the next start
        TestSupport::await(manager->restoreWorkspace());
    };
    const auto folderAt = [&](const std::optional<QString> &relative) {
        return relative ? std::optional<QUrl>(QUrl::fromLocalFile(scratch.filePath(*relative))) : std::nullopt;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        disk.unmount();
        for (const char *name : {"notes", "moved", "device"}) {
            QFile::remove(scratch.filePath(name));
            QDir(scratch.filePath(name)).removeRecursively();
        }
        ASSERT_TRUE(QDir().mkpath(scratch.filePath("disk")) && QDir().mkpath(scratch.filePath("device")));
        if (c.back) {
            // Mounting needs root; the tests run as root.
            ASSERT_TRUE(disk.mount()) << "cannot bind-mount: " << std::strerror(errno);
        }
        const QString root = scratch.filePath(c.folder);
        scratch.write(c.folder + "/x.md", "# X\n");
        defaults->removeObject(bookmarkKey);
        makeManager();
        open(root);
        c.between(root);
        restart();
        EXPECT_EQ(manager->snapshot().rootURL(), folderAt(c.reopens));
        EXPECT_EQ(published.size(), c.reopens ? 2 : 1);
        EXPECT_EQ(bookmarkedPath(), c.bookmarkAfter ? std::optional<QString>(scratch.filePath(*c.bookmarkAfter)) : std::nullopt);
        if (c.back) {
            c.back();
            restart();
            EXPECT_EQ(manager->snapshot().rootURL(), folderAt(c.folder));
            EXPECT_EQ(paths(manager->snapshot()), QStringList{"x.md=X"});
        }
    }
    disk.unmount();
}

TEST_F(WorkspaceManagerTest, SuspendKeepsTheBookmarkAndAMovedFolderKeepsWhatIsShown) {
    ScratchDir parent;
    const QString root = parent.filePath("notes");
    parent.write("notes/x.md", "# X\n");
    open(root);
    manager->suspendWorkspace();
    EXPECT_EQ(manager->snapshot(), WorkspaceSnapshot());
    EXPECT_EQ(bookmarkedPath(), root);

    open(root);
    const qsizetype before = published.size();
    const WorkspaceSnapshot shown = manager->snapshot();
    bool finished = false;
    // A re-index that fails publishes nothing, so there is no publication to wait for and this
    // signal marks its end. It is connected before the rename, so a quick finish cannot be missed.
    // The last check then shows that the old list stays although the folder has left that path.
    QObject::connect(manager.get(), &WorkspaceManager::scheduledRefreshFinished, &context, [&] { finished = true; });
    ASSERT_TRUE(QDir().rename(root, parent.filePath("moved"))); // the re-index fails; the list stays
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished; }));
    EXPECT_EQ(published.size(), before);
    EXPECT_EQ(manager->snapshot(), shown);
}

} // namespace
