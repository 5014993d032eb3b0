#include "CancellationError.h"
#include "TestSupport.h"
#include "UserDefaults.h"
#include "WorkspaceIndexError.h"
#include "WorkspaceManager.h"
#include "WorkspaceWatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <memory>

namespace {

using TestSupport::ScratchDir;
using namespace std::chrono_literals;

const QString bookmarkKey = QStringLiteral("KnowledgeWorkspaceBookmark");

QStringList paths(const WorkspaceSnapshot &snapshot) {
    QStringList out;
    for (const auto &d : snapshot.documents())
        out.append(d.relativePath() + u'=' + d.title());
    return out;
}

// Folder access that remembers folders by path and counts starts and stops.
struct CountingAccess {
    int starts = 0, stops = 0;
    bool resolves = true;
    WorkspaceManager::FolderAccess access() {
        return {
            [](const QUrl &folder) { return std::optional<QByteArray>(folder.toLocalFile().toUtf8()); },
            [this](const QByteArray &data) {
                return resolves ? std::optional<QUrl>(QUrl::fromLocalFile(QString::fromUtf8(data))) : std::nullopt;
            },
            [this](const QUrl &) { return ++starts, true; },
            [this](const QUrl &) { ++stops; },
        };
    }
};

class WorkspaceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_unique<Platform::UserDefaults>(scratch.filePath("defaults.json"));
        folder.write("a.md", "# Alpha\nSee [[Beta]]. #plan\n");
        folder.write("b.md", "# Beta\nplain\n");
        makeManager();
    }

    void makeManager() {
        manager.reset();
        manager = std::make_unique<WorkspaceManager>(*defaults, bookmarkKey, counting.access());
        manager->setRefreshDelayForTesting(100ms);
        published.clear();
        manager->updates(&context, [this](const WorkspaceSnapshot &s) { published.append(s); });
    }

    void open(const QString &path) { TestSupport::await(manager->openWorkspace(QUrl::fromLocalFile(path))); }
    bool waitForPublications(qsizetype n) {
        return TestSupport::waitUntil([&] { return published.size() >= n; }, 20s);
    }

    ScratchDir scratch, folder;
    std::unique_ptr<Platform::UserDefaults> defaults;
    CountingAccess counting;
    QObject context;
    std::unique_ptr<WorkspaceManager> manager;
    QList<WorkspaceSnapshot> published; // the first is the one current at subscription
};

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
    EXPECT_EQ(defaults->dataForKey(bookmarkKey), folder.path().toUtf8());
    ASSERT_NE(manager->watcher(), nullptr);
    EXPECT_TRUE(manager->watcher()->isComplete());

    open(folder.path()); // the same folder again: one access remains
    EXPECT_EQ(published.size(), 3);
    EXPECT_EQ(counting.starts - counting.stops, 1);

    TestSupport::await(manager->refresh());
    EXPECT_EQ(published.size(), 4);
    EXPECT_NE(published[3], published[2]); // a new build, a new date

    EXPECT_THROW(open(folder.filePath("a.md")), WorkspaceIndexError); // not a folder: nothing changes
    EXPECT_EQ(published.size(), 4);
    EXPECT_EQ(manager->snapshot().rootURL(), QUrl::fromLocalFile(folder.path()));
    EXPECT_EQ(counting.starts - counting.stops, 1);

    manager->closeWorkspace();
    EXPECT_EQ(published.last(), WorkspaceSnapshot());
    EXPECT_EQ(manager->watcher(), nullptr);
    EXPECT_FALSE(defaults->dataForKey(bookmarkKey));
    EXPECT_EQ(counting.starts, counting.stops);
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
    EXPECT_EQ(published[before + 1].documents().size(), 13);
}

TEST_F(WorkspaceManagerTest, ABuildThatEndsAfterACloseOrALaterOpenIsDropped) {
    ScratchDir other;
    other.write("o.md", "# Other\n");
    open(folder.path());
    const qsizetype opened = published.size();

    // close while a re-index builds
    auto refreshing = manager->refresh();
    manager->closeWorkspace();
    EXPECT_THROW(TestSupport::await(std::move(refreshing)), CancellationError);
    EXPECT_EQ(published.size(), opened + 1);
    EXPECT_EQ(manager->snapshot(), WorkspaceSnapshot());
    EXPECT_EQ(manager->watcher(), nullptr);

    // two opens in a row: the later wins, whichever build ends first
    auto first = manager->openWorkspace(QUrl::fromLocalFile(folder.path()));
    auto second = manager->openWorkspace(QUrl::fromLocalFile(other.path()));
    EXPECT_THROW(TestSupport::await(std::move(first)), CancellationError);
    TestSupport::await(std::move(second));
    EXPECT_EQ(manager->snapshot().rootURL(), QUrl::fromLocalFile(other.path()));
    EXPECT_EQ(published.size(), opened + 2);
    EXPECT_EQ(counting.starts - counting.stops, 1);
    EXPECT_EQ(defaults->dataForKey(bookmarkKey), other.path().toUtf8());

    // an open during a re-index of the previous folder: the re-index is dropped
    auto reindex = manager->refresh();
    auto third = manager->openWorkspace(QUrl::fromLocalFile(folder.path()));
    EXPECT_THROW(TestSupport::await(std::move(reindex)), CancellationError);
    TestSupport::await(std::move(third));
    EXPECT_EQ(manager->snapshot().rootURL(), QUrl::fromLocalFile(folder.path()));
    ASSERT_NE(manager->watcher(), nullptr);
    EXPECT_EQ(manager->watcher()->rootURL(), QUrl::fromLocalFile(folder.path()));
}

TEST_F(WorkspaceManagerTest, ASubscriberThatClosesFromItsCallbackLeavesEveryoneOnTheLastSnapshot) {
    std::vector<QList<WorkspaceSnapshot>> seen(3);
    for (int i = 0; i < 3; ++i) {
        manager->updates(&context, [&, i](const WorkspaceSnapshot &s) {
            seen[size_t(i)].append(s);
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
    EXPECT_EQ(counting.starts, counting.stops);
}

TEST_F(WorkspaceManagerTest, RestoreReopensTheStoredFolder) {
    open(folder.path());
    struct Case {
        const char *name;
        std::function<void()> before;
        bool reopens;
        bool keepsBookmark;
    };
    const std::vector<Case> cases{
        {"stored folder", [] {}, true, true},
        {"no bookmark", [&] { defaults->removeObject(bookmarkKey); }, false, false},
        {"not data", [&] { defaults->setValue(bookmarkKey, QStringLiteral("text")); }, false, true},
        {"does not resolve", [&] { counting.resolves = false; }, false, false},
        {"folder gone", [&] { defaults->setValue(bookmarkKey, folder.filePath("gone").toUtf8()); }, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        defaults->setValue(bookmarkKey, folder.path().toUtf8());
        counting.resolves = true;
        c.before();
        const auto stored = defaults->objectForKey(bookmarkKey);
        makeManager(); // a new start
        TestSupport::await(manager->restoreWorkspace());
        EXPECT_EQ(manager->snapshot().rootURL().has_value(), c.reopens);
        EXPECT_EQ(published.size(), c.reopens ? 2 : 1);
        EXPECT_EQ(defaults->objectForKey(bookmarkKey).isValid(), c.keepsBookmark);
        if (c.keepsBookmark && !c.reopens) {
            EXPECT_EQ(defaults->objectForKey(bookmarkKey), stored);
        }
    }
}

TEST_F(WorkspaceManagerTest, SuspendKeepsTheBookmarkAndAMovedFolderKeepsWhatIsShown) {
    ScratchDir parent;
    const QString root = parent.filePath("notes");
    parent.write("notes/x.md", "# X\n");
    open(root);
    manager->suspendWorkspace();
    EXPECT_EQ(manager->snapshot(), WorkspaceSnapshot());
    EXPECT_EQ(defaults->dataForKey(bookmarkKey), root.toUtf8());

    open(root);
    const qsizetype before = published.size();
    const WorkspaceSnapshot shown = manager->snapshot();
    bool finished = false;
    QObject::connect(manager.get(), &WorkspaceManager::scheduledRefreshFinished, &context, [&] { finished = true; });
    ASSERT_TRUE(QDir().rename(root, parent.filePath("moved"))); // the re-index fails; the list stays
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished; }));
    EXPECT_EQ(published.size(), before);
    EXPECT_EQ(manager->snapshot(), shown);
}

} // namespace
