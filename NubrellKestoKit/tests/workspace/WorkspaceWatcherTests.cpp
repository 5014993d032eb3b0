#include "TestSupport.h"
#include "workspace/WorkspaceIndex.h"
#include "workspace/WorkspaceWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::ScratchDir;

// Inotify instances of this process and their watches, as the kernel lists them.
struct InotifyUsage {
    int instances = 0;
    int watches = 0;
    bool operator==(const InotifyUsage &) const = default;
};

// Entries of /proc/self/fd are symlinks, and an inotify descriptor's link reads
// "anon_inode:inotify". Its fdinfo file has one "inotify wd:" line per watch, so counting that
// text counts the watches.
InotifyUsage inotifyUsage() {
    InotifyUsage usage;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        // readlink() writes no terminator; the zeroed buffer and the size less one supply it. A
        // target cut at 63 characters cannot equal the 18-character name. A descriptor closed
        // since the listing fails here and is skipped.
        if (::readlink(link.constData(), target, sizeof target - 1) <= 0 || qstrcmp(target, "anon_inode:inotify") != 0)
            continue;
        ++usage.instances;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (info.open(QIODevice::ReadOnly))
            usage.watches += int(info.readAll().count("inotify wd:"));
    }
    return usage;
}

// A failed assertion returns from this helper only; the caller runs on with the failure recorded.
void mkdir(const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }

class WorkspaceWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken first, so inotify instances that exist for other reasons cancel out in the
        // comparisons.
        baseline = inotifyUsage();
        dir.write("ws/a.md", "# A\n");
        dir.write("ws/sub/b.md", "# B\n");
        dir.write("ws/sub/deeper/c.md", "# C\n");
        dir.write("ws/.git/HEAD", "ref: refs/heads/main\n");
        dir.write("ws/.git/objects/x", "x");
        dir.write("ws/Photos.app/Contents/inside.md", "x");
        mkdir(dir.filePath("ws/empty"));
        dir.write("outside/o.md", "# O\n");
        ASSERT_EQ(::symlink("..", QFile::encodeName(dir.filePath("ws/sub/up")).constData()), 0); // a loop
        ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("outside")).constData(),
                            QFile::encodeName(dir.filePath("ws/elsewhere")).constData()), 0);
        root = dir.filePath("ws");
    }
    // Runs after the test body's locals are gone, so this also checks what a watcher's destructor
    // releases.
    void TearDown() override { EXPECT_EQ(inotifyUsage(), baseline) << "an inotify instance or watch is left"; }

    // The number of callbacks an action causes. A directory made afterwards is the marker:
    // inotify queues events in order when the system calls happen, so once the marker's event
    // has been read, so have the action's.
    int callbacksOf(WorkspaceWatcher &watcher, int &count, const std::function<void()> &action) {
        count = 0;
        action();
        // The number makes each marker a new directory; mkpath() on an existing one succeeds
        // without causing an event.
        mkdir(dir.filePath(QStringLiteral("ws/marker-%1").arg(++markers)));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return count > 0; }, std::chrono::seconds(10)));
        QCoreApplication::processEvents();
        // One callback belongs to the marker: an ignored action leaves count at 1 and gives 0. A
        // timeout gives -1, which fails both kinds of expectation in the caller.
        return count - 1;
    }

    ScratchDir dir;
    QString root; // the watched folder, beside "outside"
    InotifyUsage baseline;
    int markers = 0;
};

TEST_F(WorkspaceWatcherTest, WatchesEveryVisibleRealDirectoryOnce) {
    // Declared before the watcher, whose callback holds a reference to it, so that it is destroyed
    // after the watcher.
    int count = 0;
    WorkspaceWatcher watcher(QUrl::fromLocalFile(root), [&] { ++count; });
    watcher.start();
    // The root, Photos.app (not its inside), empty, sub, sub/deeper; never .git, the loop or the
    // link to outside.
    EXPECT_EQ(watcher.watchedDirectoryCount(), 5);
    EXPECT_TRUE(watcher.isComplete());
    EXPECT_EQ(inotifyUsage().instances, baseline.instances + 1);
    EXPECT_EQ(inotifyUsage().watches, baseline.watches + 5);
    watcher.start(); // a second start replaces the first set
    EXPECT_EQ(inotifyUsage().watches, baseline.watches + 5);
    watcher.stop();
    watcher.stop();
    EXPECT_EQ(inotifyUsage(), baseline);
    EXPECT_FALSE(watcher.isWatching());
}

TEST_F(WorkspaceWatcherTest, ReportsChangesAndNothingElse) {
    int count = 0;
    WorkspaceWatcher watcher(QUrl::fromLocalFile(root), [&] { ++count; });
    watcher.start();
    const auto path = [&](const char *name) { return dir.filePath(QStringLiteral("ws/") + QString::fromUtf8(name)); };
    // The file is closed when the lambda returns, so the write has reached the kernel before the
    // marker is made.
    const auto append = [&](const char *name) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more\n");
    };
    struct Case {
        const char *name;
        std::function<void()> action;
        bool reported;
    };
    // The cases run in order on one tree with one watcher, so a new case must not use what an
    // earlier one took away, such as a.md or the folder empty. Re-indexing has to stay silent: a
    // callback that re-indexes would otherwise set itself off again.
    const std::vector<Case> cases{
        {"create a note", [&] { dir.write("ws/new.md", "# New\n"); }, true},
        {"create in a subfolder", [&] { dir.write("ws/sub/deeper/new.md", "x"); }, true},
        {"write in place", [&] { append("sub/b.md"); }, true},
        {"rename", [&] { ASSERT_TRUE(QFile::rename(path("a.md"), path("renamed.md"))); }, true},
        {"delete", [&] { ASSERT_TRUE(QFile::remove(path("sub/deeper/c.md"))); }, true},
        {"change permissions", [&] { ASSERT_EQ(::chmod(QFile::encodeName(path("sub/b.md")).constData(), 0600), 0); }, true},
        {"new folder", [&] { mkdir(path("sub/made")); }, true},
        {"delete a folder", [&] { ASSERT_TRUE(QDir(path("empty")).removeRecursively()); }, true},
        {"re-index the folder", [&] { WorkspaceIndex index(QUrl::fromLocalFile(root)); }, false},
        {"inside .git", [&] { dir.write("ws/.git/objects/y", "y"); append(".git/HEAD"); }, false},
        {"a hidden file", [&] { dir.write("ws/.new.md.swp", "x"); QFile::remove(path(".new.md.swp")); }, false},
        {"inside a package", [&] { dir.write("ws/Photos.app/Contents/more.md", "x"); }, false},
        {"through the link to outside", [&] { dir.write("outside/n.md", "x"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int callbacks = callbacksOf(watcher, count, c.action);
        // Only a lower bound, since one action can raise several inotify events; silence is
        // checked exactly.
        if (c.reported)
            EXPECT_GE(callbacks, 1);
        else
            EXPECT_EQ(callbacks, 0);
    }
}

TEST_F(WorkspaceWatcherTest, ReplacingWatchersLeavesOneInstance) {
    int count = 0;
    std::unique_ptr<WorkspaceWatcher> watcher;
    for (int i = 0; i < 200; ++i) {
        // The assignment destroys the old watcher before the new one is started. Were the old
        // instance left open, the check below would fail at i = 1, with two instances over the
        // baseline.
        watcher = std::make_unique<WorkspaceWatcher>(QUrl::fromLocalFile(root), [&] { ++count; });
        watcher->start();
        ASSERT_EQ(inotifyUsage().instances, baseline.instances + 1) << "after " << i;
    }
    EXPECT_EQ(inotifyUsage().watches, baseline.watches + 5);
    watcher.reset();
}

// A folder opened through a symbolic link (a link in the home folder to a notes disk): the
// index walks through the link, and the folder itself is watched, not only what lies below.
TEST_F(WorkspaceWatcherTest, ARootReachedThroughALinkIsWatchedItself) {
    const QString link = dir.filePath("notes-link");
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(link).constData()), 0);
    int count = 0;
    WorkspaceWatcher watcher(QUrl::fromLocalFile(link), [&] { ++count; });
    watcher.start();
    EXPECT_EQ(watcher.watchedDirectoryCount(), 5);
    dir.write("ws/top.md", "# Top\n");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return count > 0; }, std::chrono::seconds(10)));
}

TEST_F(WorkspaceWatcherTest, AMissingRootWatchesNothingAndSaysNoLimitWasMet) {
    int count = 0;
    WorkspaceWatcher watcher(QUrl::fromLocalFile(dir.filePath("missing")), [&] { ++count; });
    watcher.start();
    EXPECT_EQ(watcher.watchedDirectoryCount(), 0);
    EXPECT_TRUE(watcher.isComplete()); // nothing a limit kept out
}

// A root the watcher cannot open (it may be passed through, not read) while its subfolders can:
// they are still watched. No permission stops root, as whom the tests run, so the case runs in
// a child as an unprivileged user (as itself when the tests run as one).
TEST(WorkspaceWatcherRights, AnUnopenableRootStillHasItsSubfoldersWatched) {
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList filter{QStringLiteral("--gtest_also_run_disabled_tests"),
                             QStringLiteral("--gtest_filter=WorkspaceWatcherRights.DISABLED_AsAUserPermissionsStop")};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    if (::geteuid() == 0)
        child.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                           QStringLiteral("--clear-groups"), QStringLiteral("--"), self} +
                                                   filter);
    else
        child.start(self, filter);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

TEST(WorkspaceWatcherRights, DISABLED_AsAUserPermissionsStop) {
    ASSERT_NE(::geteuid(), 0u) << "only ever as a user whom permissions stop";
    ScratchDir dir;
    dir.write("ws/sub/b.md", "# B\n");
    dir.write("ws/other/c.md", "# C\n");
    const QString root = dir.filePath("ws");
    const QStringList directories = WorkspaceIndex(QUrl::fromLocalFile(root)).directories(); // while readable
    ASSERT_EQ(directories.size(), 3);
    const QByteArray native = QFile::encodeName(root);
    ASSERT_EQ(::chmod(native.constData(), 0300), 0);
    int count = 0;
    {
        WorkspaceWatcher watcher(QUrl::fromLocalFile(root), [&] { ++count; });
        watcher.start(directories);
        EXPECT_EQ(watcher.watchedDirectoryCount(), 2); // sub and other, not the root
        EXPECT_TRUE(watcher.isComplete());
        dir.write("ws/other/new.md", "x");
        EXPECT_TRUE(TestSupport::waitUntil([&] { return count > 0; }, std::chrono::seconds(10)));
    }
    ASSERT_EQ(::chmod(native.constData(), 0700), 0); // so the scratch folder can go
}

// At the system's watch limit the watcher keeps what it has and says so. The limit is lowered
// inside a user namespace of its own (the child below), never for the machine.
TEST(WorkspaceWatcherLimit, KeepsTheWatchesItHasAndSaysSo) {
    QProcess child;
    // Mapping the user to root inside the namespace is what permits the child to write the limit.
    // The DISABLED_ prefix keeps that test out of ordinary runs, so the child needs the extra flag
    // as well as the filter.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=WorkspaceWatcherLimit.DISABLED_InsideANamespace")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    if (output.contains("unshare failed") || output.contains("Operation not permitted"))
        GTEST_SKIP() << "no user namespaces here: " << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // A skipped test also exits with 0, so the exit code alone would not show that the child's
    // test ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    EXPECT_TRUE(output.contains("the system's watch limit (fs.inotify.max_user_watches) is reached")) << output.constData();
}

TEST(WorkspaceWatcherLimit, DISABLED_InsideANamespace) {
    QFile uidMap(QStringLiteral("/proc/self/uid_map"));
    ASSERT_TRUE(uidMap.open(QIODevice::ReadOnly));
    // This is the identity map over the full uid range, as found outside a user namespace, where
    // the write below would change the limit for the machine.
    if (uidMap.readAll().simplified() == "0 0 4294967295")
        GTEST_SKIP() << "only ever inside a user namespace of its own";
    QFile limit(QStringLiteral("/proc/sys/user/max_inotify_watches"));
    ASSERT_TRUE(limit.open(QIODevice::WriteOnly));
    ASSERT_EQ(limit.write("3\n"), 2);
    // QFile buffers the two bytes, so closing is what hands the limit to the kernel before the
    // watcher starts.
    limit.close();

    ScratchDir dir;
    for (const char *name : {"a/x.md", "b/x.md", "c/x.md", "d/x.md", "e/x.md"})
        dir.write(QString::fromUtf8(name), "x");
    int count = 0;
    WorkspaceWatcher watcher(QUrl::fromLocalFile(dir.path()), [&] { ++count; });
    watcher.start();
    EXPECT_EQ(watcher.watchedDirectoryCount(), 3); // the root, a, b
    // The root and five folders make six directories; with three watches granted, c, d and e go
    // without.
    EXPECT_EQ(watcher.unwatchedDirectoryCount(), 3);
    EXPECT_FALSE(watcher.isComplete());
    dir.write("a/y.md", "y"); // the watches it kept still report
    EXPECT_TRUE(TestSupport::waitUntil([&] { return count > 0; }, std::chrono::seconds(10)));
}

} // namespace
