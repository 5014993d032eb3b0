/*
 * Writes small files, links and FIFOs into a scratch folder and checks that FileReader returns
 * their contents or throws FileReadError with the right kind. Reads by path follow symlinks and
 * judge the target, whereas readBytesBeneath starts from an open directory descriptor and refuses
 * links and parent steps. Decoding to text is strict: invalid UTF-8 is an error and is not patched
 * with replacement characters.
 */
#include "TestSupport.h"
#include "foundation/FileReadError.h"
#include "foundation/FileReader.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

using Platform::FileReadError;
using Platform::FileReader;

namespace {

struct ReadCase {
    const char *name;
    QByteArray bytes;
    std::optional<QString> expected; // absent: not UTF-8
};

// Google Test builds a new fixture object for each test, so no test sees files left by another.
class FileReaderTest : public ::testing::Test {
protected:
    TestSupport::ScratchDir dir;
};

TEST_F(FileReaderTest, DecodesStrictUtf8) {
    // The invalid sequences fail for different reasons: FF can't occur in UTF-8, C0 AF is a
    // two-byte spelling of the one-byte slash, a lone C3 lacks its second byte, and ED A0 80 would
    // encode the surrogate U+D800.
    const std::vector<ReadCase> cases{
        {"plain", "# Title\n", QStringLiteral("# Title\n")},
        {"empty", "", QString()},
        {"multibyte", "caf\xC3\xA9 \xE2\x9C\x93", QStringLiteral("café ✓")},
        {"bom dropped", "\xEF\xBB\xBFhi", QStringLiteral("hi")},
        {"invalid byte", "ok \xFF here", std::nullopt},
        {"overlong form", "\xC0\xAF", std::nullopt},
        {"cut mid-character", "caf\xC3", std::nullopt},
        {"surrogate encoded", "\xED\xA0\x80", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case, so a reader that kept earlier contents would
        // fail from the second case on.
        const QString path = dir.write(QStringLiteral("f.md"), c.bytes);
        if (c.expected) {
            EXPECT_EQ(FileReader::readUtf8(path), *c.expected);
        } else {
            try {
                FileReader::readUtf8(path);
                ADD_FAILURE() << "decoded invalid UTF-8";
            } catch (const FileReadError &e) {
                EXPECT_EQ(e.kind(), FileReadError::Kind::notUTF8);
                EXPECT_FALSE(e.errorDescription().isEmpty());
            }
        }
    }
}

// Turns the exception into a value that can be compared. If the read succeeds, the helper records
// a failure itself and returns unreadable, a kind none of its callers expects, so the caller's
// comparison fails as well.
FileReadError::Kind failureKind(const QString &path, qint64 limit = -1) {
    try {
        FileReader::readBytes(path, limit);
    } catch (const FileReadError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "read succeeded: " << path.toStdString();
    return FileReadError::Kind::unreadable;
}

TEST_F(FileReaderTest, FifoFailsAtOnceInsteadOfBlocking) {
    const QString fifo = dir.makeFifo(QStringLiteral("x.md"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failureKind(fifo), FileReadError::Kind::notRegularFile);
    // The bound is generous for slow machines. It catches a reader that waits and then gives up;
    // one that blocks in open would hang the test before reaching this check.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A symlink to the FIFO is not a way around the check.
    const QString link = dir.filePath(QStringLiteral("link.md"));
    ASSERT_TRUE(QFile::link(fifo, link));
    EXPECT_EQ(failureKind(link), FileReadError::Kind::notRegularFile);
}

TEST_F(FileReaderTest, RejectsFoldersMissingFilesAndOversizedFiles) {
    EXPECT_EQ(failureKind(dir.path()), FileReadError::Kind::notRegularFile);
    EXPECT_EQ(failureKind(dir.filePath(QStringLiteral("missing.md"))), FileReadError::Kind::notFound);
    EXPECT_EQ(failureKind(QString()), FileReadError::Kind::notFound);
    // The limit is inclusive: 101 bytes are too many for a limit of 100 but pass with a limit of
    // 101.
    const QString big = dir.write(QStringLiteral("big.md"), QByteArray(101, 'a'));
    EXPECT_EQ(failureKind(big, 100), FileReadError::Kind::tooLarge);
    EXPECT_EQ(FileReader::readBytes(big, 101).size(), 101);
}

TEST_F(FileReaderTest, FollowsSymlinksToRegularFiles) {
    const QString target = dir.write(QStringLiteral("real.md"), "text");
    const QString link = dir.filePath(QStringLiteral("alias.md"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(FileReader::readUtf8(link), QStringLiteral("text"));
}

} // namespace

namespace {

TEST_F(FileReaderTest, BeneathADirectoryNoLinkIsFollowed) {
    dir.write("tree/notes/a.md", "inside");
    dir.write("outside/secret.md", "secret");
    dir.makeFifo("tree/pipe.md");
    // Targets are absolute paths, so a link resolves the same way wherever it sits. An ASSERT
    // inside a lambda leaves just the lambda, not the test.
    const auto link = [&](const char *target, const char *name) {
        ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(target)).constData(),
                            QFile::encodeName(dir.filePath(name)).constData()), 0);
    };
    link("outside/secret.md", "tree/file-link.md");
    link("outside", "tree/folder-link");
    link("tree/notes/a.md", "tree/inner-link.md"); // a link that stays inside is refused too
    // The descriptor stands for the folder that the paths below are resolved against. O_DIRECTORY
    // makes the open fail if the name is anything but a folder.
    const int fd = ::open(QFile::encodeName(dir.filePath("tree")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An empty optional means the read must succeed. Doubled slashes and single dots are
    // tolerated, but a parent step is refused even though the file it leads to exists.
    const std::vector<std::tuple<const char *, std::optional<FileReadError::Kind>>> cases{
        {"notes/a.md", std::nullopt},
        {"notes//./a.md", std::nullopt},
        {"file-link.md", FileReadError::Kind::notRegularFile},
        {"inner-link.md", FileReadError::Kind::notRegularFile},
        {"folder-link/secret.md", FileReadError::Kind::notRegularFile},
        {"../outside/secret.md", FileReadError::Kind::notRegularFile},
        {"pipe.md", FileReadError::Kind::notRegularFile},
        {"missing.md", FileReadError::Kind::notFound},
        {"notes", FileReadError::Kind::notRegularFile},
    };
    for (const auto &[path, failure] : cases) {
        SCOPED_TRACE(path);
        try {
            const QByteArray bytes = FileReader::readBytesBeneath(fd, QString::fromUtf8(path));
            // Reached when nothing was thrown; if a failure was expected, the message shows which
            // bytes leaked through.
            EXPECT_FALSE(failure) << "read " << bytes.constData();
            EXPECT_EQ(bytes, "inside");
        } catch (const FileReadError &e) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(e.kind(), *failure);
        }
    }
    ::close(fd);
}

} // namespace
