/*
 * Creates files of exact sizes and kinds and checks which of them LocalImageRule admits, what a
 * later read returns, and how a page's byte budget is spent. Admission yields a canonical path, a
 * media type and a size, and read takes that record and fails once the file no longer matches it.
 * The type comes from the file name and not the contents, since the fixtures hold one letter
 * followed by zero bytes.
 */
#include "TestSupport.h"
#include "foundation/LocalImageRule.h"

#include <QDir>
#include <QFile>

using Platform::LocalImageRule;

namespace {

// A file of `size` bytes without writing them (a sparse file).
QString sized(const TestSupport::ScratchDir &dir, const QString &name, qint64 size) {
    // One byte is written for a non-empty file and resize then extends it with zeros, so even a
    // file at the cap costs almost no disk space.
    const QString path = dir.write(name, size > 0 ? QByteArray("x") : QByteArray());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.resize(size));
    return path;
}

TEST(LocalImageRuleTest, AdmitsRegularImageFilesWithinTheCapWherever) {
    TestSupport::ScratchDir dir;
    sized(dir, "a/pic.png", 10);
    sized(dir, "b/photo.JPG", 10);
    sized(dir, "vector.svg", 10);
    // The cap is inclusive: a file of exactly maxImageBytes passes and one byte more is refused.
    sized(dir, "limit.png", LocalImageRule::maxImageBytes);
    sized(dir, "over.png", LocalImageRule::maxImageBytes + 1);
    sized(dir, "empty.png", 0);
    sized(dir, "notes.txt", 10);
    sized(dir, "paper.pdf", 10);
    QDir().mkpath(dir.filePath("folder.png"));
    dir.makeFifo("fifo.png");
    QFile::link(dir.filePath("a/pic.png"), dir.filePath("link.png"));
    // The link has an image name but its target is a text file. It must be refused, so the type
    // has to be judged after the link is resolved.
    QFile::link(dir.filePath("notes.txt"), dir.filePath("disguised.png"));
    const struct {
        const char *name;
        std::optional<QString> type; // absent: refused
    } cases[] = {
        {"a/pic.png", "image/png"},
        {"b/photo.JPG", "image/jpeg"},
        {"vector.svg", "image/svg+xml"},
        {"a/../limit.png", "image/png"},
        {"link.png", "image/png"},
        {"over.png", std::nullopt},
        {"empty.png", std::nullopt},
        {"notes.txt", std::nullopt},
        {"paper.pdf", std::nullopt},
        {"folder.png", std::nullopt},
        {"fifo.png", std::nullopt},
        {"disguised.png", std::nullopt},
        {"missing.png", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = LocalImageRule::admit(dir.filePath(c.name));
        // Fatal on purpose: the lines after it dereference both optionals.
        ASSERT_EQ(image.has_value(), c.type.has_value());
        if (!image)
            continue;
        EXPECT_EQ(image->mediaType, *c.type);
        // The admitted path has links and parent steps resolved, so link.png is reported as
        // a/pic.png.
        EXPECT_EQ(image->path, QFileInfo(dir.filePath(c.name)).canonicalFilePath());
        EXPECT_EQ(LocalImageRule::read(*image)->size(), image->size);
    }
    // C file functions stop at a zero character and would open the existing a/pic.png, so the
    // whole string has to be refused.
    EXPECT_FALSE(LocalImageRule::admit(dir.filePath("a/pic.png") + QChar(u'\0') + "x").has_value());
}

TEST(LocalImageRuleTest, AReadFailsWhenTheFileChangedSinceItWasAdmitted) {
    TestSupport::ScratchDir dir;
    const QString path = sized(dir, "pic.png", 10);
    const auto image = LocalImageRule::admit(path);
    ASSERT_TRUE(image);
    // Growing the file from 10 to 11 bytes under the same name makes the admitted size stale.
    sized(dir, "pic.png", 11);
    EXPECT_FALSE(LocalImageRule::read(*image));
    QFile::remove(path);
    EXPECT_FALSE(LocalImageRule::read(*image));
}

TEST(LocalImageRuleTest, TheBudgetTakesWhatFitsAndKeepsRoomAfterARefusal) {
    LocalImageRule::Budget budget;
    const qint64 cap = LocalImageRule::maxImageBytes;
    EXPECT_TRUE(budget.take(cap));
    EXPECT_TRUE(budget.take(cap));
    // With two caps used, cap + 1 would pass the page limit of three caps by one byte. The refusal
    // must leave the used amount alone, so that one more full-size image still fits.
    EXPECT_FALSE(budget.take(cap + 1));
    EXPECT_EQ(budget.used(), 2 * cap);
    EXPECT_TRUE(budget.fits(cap));
    EXPECT_TRUE(budget.take(cap));
    EXPECT_EQ(budget.used(), LocalImageRule::maxPageBytes);
    EXPECT_FALSE(budget.fits(1));
    EXPECT_TRUE(budget.take(0));
    // A negative amount would hand room back to a full budget.
    EXPECT_FALSE(budget.take(-1));
}

// Only names are passed and no such files exist, so the answer depends on the extension alone.
TEST(LocalImageRuleTest, PageResourcesAreImagesAudioVideoAndFonts) {
    const struct {
        const char *name;
        std::optional<QString> type;
    } cases[] = {
        {"a.png", "image/png"}, {"a.ogg", "audio/ogg"}, {"a.mp4", "video/mp4"},
        {"a.woff2", "font/woff2"}, {"a.otf", "font/otf"}, {"a.txt", std::nullopt},
        {"a.js", std::nullopt}, {"noextension", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocalImageRule::pageResourceType(c.name), c.type) << c.name;
    EXPECT_EQ(LocalImageRule::imageType("a.ogg"), std::nullopt);
}

} // namespace
