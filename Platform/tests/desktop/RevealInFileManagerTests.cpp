#include "DBusTestSupport.h"
#include "TestSupport.h"
#include "desktop/RevealInFileManager.h"
#include "fakes/FakeExternalUrlOpener.h"

#include <QDBusContext>
#include <QMutex>

namespace {

using Platform::FakeExternalUrlOpener;
using Platform::RevealInFileManager;

// A stand-in file manager: records the ShowItems calls it gets, or refuses them.
class StandInFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Set before the object is handed to the service thread, since ShowItems reads it without the
    // lock.
    bool refuse = false;

    // Returns a copy taken under the lock, so a test can poll while ShowItems appends.
    QList<QStringList> calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QStringList startupIds() const {
        QMutexLocker lock(&m_mutex);
        return m_startupIds;
    }

public slots:
    // Exported by its slot name and signature, so renaming it or changing the parameters changes
    // the D-Bus method that callers must match.
    void ShowItems(const QStringList &uris, const QString &startupId) {
        if (refuse) {
            // Works only while a D-Bus call is being handled. The early return leaves the call
            // unrecorded, so a refusal does not show up in calls().
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
            return;
        }
        // One lock covers both appends: a test that sees a new entry in calls() also finds its
        // startup id.
        QMutexLocker lock(&m_mutex);
        m_calls.append(uris);
        m_startupIds.append(startupId);
    }

private:
    mutable QMutex m_mutex;
    QList<QStringList> m_calls;
    QStringList m_startupIds;
};

class RevealInFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.isRunning()); }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. The returned
    // pointer is borrowed; ownership goes to m_services.
    StandInFileManager *startFileManager(bool refuse = false) {
        auto manager = std::make_unique<StandInFileManager>();
        manager->refuse = refuse;
        m_serviceBus = m_bus.connect();
        StandInFileManager *raw = m_services.adopt(std::move(manager));
        // The object is registered before the name, so whoever sees the service on the bus also
        // finds its object.
        EXPECT_TRUE(m_serviceBus->registerObject("/org/freedesktop/FileManager1", raw, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(m_serviceBus->registerService("org.freedesktop.FileManager1"));
        return raw;
    }

    TestSupport::PrivateSessionBus m_bus;
    TestSupport::ServiceThread m_services;
    std::optional<QDBusConnection> m_serviceBus;
    TestSupport::ScratchDir m_dir;
    std::shared_ptr<FakeExternalUrlOpener> m_opener = std::make_shared<FakeExternalUrlOpener>();
};

TEST_F(RevealInFileManagerTest, ShowItemsCarriesTheFileUris) {
    const QString notes = m_dir.write("Notes.md", "x");
    // The space, the Ü and the # each need encoding: the name becomes
    // "Sub%20folder/%C3%9Cber%20notes%20%231.md". A bare # would start a URL fragment and cut the
    // path short.
    const QString spaced = m_dir.write("Sub folder/Über notes #1.md", "y");
    struct Case {
        const char *name;
        QList<QUrl> files;
        QStringList uris;
    };
    // The last case passes three URLs and expects two, in their given order; a folder counts as an
    // item like a file.
    const Case cases[] = {
        {"one file", {QUrl::fromLocalFile(notes)}, {QUrl::fromLocalFile(notes).toString(QUrl::FullyEncoded)}},
        {"percent-encoded path",
         {QUrl::fromLocalFile(spaced)},
         {QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(spaced, "/"))}},
        {"two files, remote URLs left out",
         {QUrl::fromLocalFile(notes), QUrl("https://example.org/a.md"), QUrl::fromLocalFile(m_dir.path())},
         {QUrl::fromLocalFile(notes).toString(QUrl::FullyEncoded),
          QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded)}},
    };
    StandInFileManager *manager = startFileManager();
    RevealInFileManager revealer(m_bus.connect(), m_opener);
    int expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        revealer.reveal(c.files);
        // The manager lives through all cases, so its record grows by one per reveal, also when a
        // case has two files.
        ++expected;
        ASSERT_TRUE(TestSupport::waitUntil([&] { return manager->calls().size() == expected; }));
        EXPECT_EQ(manager->calls().constLast(), c.uris);
        EXPECT_EQ(manager->startupIds().constLast(), QString());
    }
    EXPECT_TRUE(m_opener->opened().isEmpty());
}

TEST_F(RevealInFileManagerTest, WithoutAFileManagerTheFoldersAreOpened) {
    const QString a = m_dir.write("a.md", "a");
    const QString b = m_dir.write("b.md", "b");
    const QString c = m_dir.write("deeper/c.md", "c");
    const QList<QUrl> files = {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)};
    // Three files give two folders: a.md and b.md share one, which is opened once, and the order
    // follows the files.
    const QList<QUrl> folders = {QUrl::fromLocalFile(m_dir.path()), QUrl::fromLocalFile(m_dir.filePath("deeper"))};

    struct Case {
        const char *name;
        bool bus;
        bool refusingFileManager;
    };
    const Case cases[] = {
        {"no file manager on the bus", true, false},
        {"the file manager refuses", true, true},
        {"no bus at all", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto opener = std::make_shared<FakeExternalUrlOpener>();
        // A bus for each case, so the name registered for the refusing file manager is not visible
        // in the next one.
        TestSupport::PrivateSessionBus bus;
        TestSupport::ServiceThread services;
        std::optional<QDBusConnection> serviceBus;
        if (c.refusingFileManager) {
            auto manager = std::make_unique<StandInFileManager>();
            manager->refuse = true;
            serviceBus = bus.connect();
            StandInFileManager *raw = services.adopt(std::move(manager));
            ASSERT_TRUE(serviceBus->registerObject("/org/freedesktop/FileManager1", raw, QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(serviceBus->registerService("org.freedesktop.FileManager1"));
        }
        RevealInFileManager revealer(c.bus ? std::optional<QDBusConnection>(bus.connect()) : std::nullopt, opener);
        revealer.reveal(files);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return opener->opened().size() >= 2; }));
        // The wait ends at two opened folders. Handling pending events lets a surplus third one
        // show up in the exact comparison below.
        QCoreApplication::processEvents();
        EXPECT_EQ(opener->opened(), folders);
    }
}

TEST_F(RevealInFileManagerTest, NothingLocalRevealsNothing) {
    StandInFileManager *manager = startFileManager();
    RevealInFileManager revealer(m_bus.connect(), m_opener);
    revealer.reveal({QUrl("https://example.org/x.md"), QUrl()});
    // That nothing was sent cannot be waited for, so a second, local reveal marks the end: if the
    // only recorded call is for later.md, the first reveal sent none.
    revealer.reveal({QUrl::fromLocalFile(m_dir.write("later.md", "z"))});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return manager->calls().size() == 1; }));
    EXPECT_TRUE(manager->calls().constFirst().constFirst().endsWith("/later.md"));
    EXPECT_TRUE(m_opener->opened().isEmpty());
}

} // namespace

#include "RevealInFileManagerTests.moc"
