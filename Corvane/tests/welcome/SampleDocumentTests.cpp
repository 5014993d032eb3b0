/*
 * Checks the bundled Markdown sample and the code that puts it on disk. One test pins the sample's
 * bytes; the others give prepare() a scratch data folder and compare the path it returns and what
 * stands there afterwards. The rule they hold is that prepare() fills a gap but leaves alone
 * whatever already occupies the path, be it an edited file, a folder or a link. When the folder
 * itself cannot be made, it throws a CorvaneError.
 */
#include "TestSupport.h"
#include "foundation/CorvaneError.h"
#include "welcome/SampleDocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

TEST(SampleDocumentTest, TextIsTheDesignedBytes) {
    EXPECT_EQ(SampleDocument::markdown.size(), 391);
    EXPECT_EQ(SampleDocument::markdown.count('\n'), 24);
    EXPECT_FALSE(SampleDocument::markdown.endsWith('\n'));
    EXPECT_EQ(QCryptographicHash::hash(SampleDocument::markdown, QCryptographicHash::Sha256).toHex(),
              "dd5b552a1f9bd5c9d0a6f00ee672ab524f5d24b1784ada5261e9551ee0a5b392");
}

TEST(SampleDocumentTest, WrittenOnceUnderTheDataFolderNeverOverwritten) {
    TestSupport::ScratchDir data;
    const QString expected = data.filePath("Corvane/Samples/Release notes.md");
    struct Case {
        const char *name;
        std::function<void()> before;
        QByteArray content; // what the path holds afterwards; empty for "not a file"
    };
    // The rows run in this order on one scratch folder, so each later row starts from what the row
    // before left: the file made first is edited, then emptied, then removed.
    const Case cases[] = {
        {"first time: folder and file made", [] {}, SampleDocument::markdown},
        {"an edited sample is kept", [&] { data.write("Corvane/Samples/Release notes.md", "mine"); }, "mine"},
        {"an emptied sample is kept", [&] { data.write("Corvane/Samples/Release notes.md", ""); }, ""},
        {"deleted sample, folder kept: written again", [&] { QFile::remove(expected); }, SampleDocument::markdown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_EQ(SampleDocument::prepare(data.path()), expected);
        EXPECT_EQ(TestSupport::fileContents(expected), c.content);
        EXPECT_EQ(SampleDocument::path(data.path()), expected);
    }
}

TEST(SampleDocumentTest, SomethingElseAtThePathIsLeftAlone) {
    TestSupport::ScratchDir data;
    const QString path = data.filePath("Corvane/Samples/Release notes.md");
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file would go
    EXPECT_EQ(SampleDocument::prepare(data.path()), path);
    EXPECT_TRUE(QFileInfo(path).isDir());

    TestSupport::ScratchDir other;
    const QString link = other.filePath("Corvane/Samples/Release notes.md");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
    const QString target = other.filePath("elsewhere.md");
    // The link's target does not exist, so a check that follows links would take the path for
    // free, and a plain write would then create elsewhere.md.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(SampleDocument::prepare(other.path()), link);
    EXPECT_FALSE(QFileInfo::exists(target)) << "a dangling link is never written through";
}

TEST(SampleDocumentTest, FolderThatCannotBeMadeFailsWithTheSystemsText) {
    TestSupport::ScratchDir data;
    // A regular file named Corvane makes it impossible to create Corvane/Samples below it,
    // whatever rights the test runs with.
    data.write("Corvane", "a file where the folder must be");
    try {
        SampleDocument::prepare(data.path());
        FAIL() << "no error";
    } catch (const CorvaneError &error) {
        EXPECT_FALSE(error.errorDescription().isEmpty());
        EXPECT_TRUE(error.errorDescription().contains(data.filePath("Corvane/Samples")))
            << error.errorDescription().toStdString();
    }
}

} // namespace
