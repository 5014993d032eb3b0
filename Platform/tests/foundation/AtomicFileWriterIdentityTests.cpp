/*
 * Checks what a save preserves about a file's identity on disk. A plain write makes a new inode
 * that must carry over owner, mode, extended attributes and ACL, while a document with several
 * hard links is rewritten in the same inode. The last test makes such a rewrite run out of space
 * and expects the old text back. Results are read with stat and the command-line tools,
 * independently of the writer.
 */
#include "TestSupport.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/CorvaneError.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using Platform::AtomicFileWriter;
using TestSupport::runTool;

namespace {

// On a failed stat the expectation is recorded and the zeroed struct is returned, so callers carry
// on with zeros.
struct stat statOf(const QString &path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// Hidden and system entries are included so that a leftover temporary file with a dot name is
// seen. Folders are not listed, which is why "elsewhere" is missing from the expected lists below.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Saving replaces the file with a new one: it keeps who owns the file, its mode, its tags and
// its ACL, as the outside tools read them back.
TEST(AtomicFileWriterIdentity, TheReplacementKeepsOwnerModeAttributesAndACL) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TestSupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("notes.md"), "old\n");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_EQ(runTool(QStringLiteral("setfattr"), {"-n", "user.xdg.tags", "-v", "red,work", path}).exitCode, 0);
    // Comes after chmod because setfacl recalculates the mask: group r-- joined with the named
    // user's rw- gives rw-, so the mode reads 0660 afterwards instead of 0640.
    ASSERT_EQ(runTool(QStringLiteral("setfacl"), {"-m", "u:65534:rw,g:0:r", path}).exitCode, 0);
    const QByteArray aclBefore = runTool(QStringLiteral("getfacl"), {"-c", "-n", path}).out;
    const ino_t inodeBefore = statOf(path).st_ino;

    AtomicFileWriter::write(path, "new\n");

    EXPECT_EQ(TestSupport::fileContents(path), "new\n");
    const struct stat after = statOf(path);
    EXPECT_NE(after.st_ino, inodeBefore) << "written through a new file, renamed into place";
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, 0660u) << "the ACL mask shows as the group bits";
    const auto tags = runTool(QStringLiteral("getfattr"), {"-n", "user.xdg.tags", "--only-values", path});
    EXPECT_EQ(tags.exitCode, 0) << tags.err.toStdString();
    EXPECT_EQ(tags.out, "red,work");
    EXPECT_EQ(runTool(QStringLiteral("getfacl"), {"-c", "-n", path}).out, aclBefore);
    // Without this, two ACLs that both lack the named user would also compare equal.
    EXPECT_TRUE(aclBefore.contains("user:65534:rw-")) << aclBefore.toStdString();
    EXPECT_EQ(entries(dir.path()), QStringList{"notes.md"});
}

// Every name of a saved document with hard links sees the saved text; nothing is left beside it.
TEST(AtomicFileWriterIdentity, ADocumentWithHardLinksIsWrittenInPlace) {
    TestSupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("notes.md"), "old text\n");
    const QString other = dir.filePath(QStringLiteral("elsewhere/notes.md"));
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = statOf(path).st_ino;

    // The lengths go from 9 bytes to 21, then 6, then 0. The shorter texts would show a tail of
    // the previous one if the file were not truncated.
    for (const QByteArray &text : {QByteArray("much longer new text\n"), QByteArray("short\n"), QByteArray()}) {
        AtomicFileWriter::writeDocument(path, text);
        EXPECT_EQ(TestSupport::fileContents(path), text);
        EXPECT_EQ(TestSupport::fileContents(other), text);
        // A rename into place would give this path a new inode and leave the other name with the
        // old text.
        EXPECT_EQ(statOf(path).st_ino, inode);
        EXPECT_EQ(statOf(path).st_nlink, 2u);
        EXPECT_EQ(entries(dir.path()), QStringList{"notes.md"});
    }
}

// A small tmpfs of the test's own: the new text does not fit, so the in-place write fails part
// way; the old text is back under both names and the copy beside it is gone.
TEST(AtomicFileWriterIdentity, AFailedInPlaceWriteRestoresTheOldText) {
    TestSupport::ScratchDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    const auto mounted = runTool(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=256k", "tmpfs", disk});
    if (mounted.exitCode != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root with CAP_SYS_ADMIN): " << mounted.err.toStdString();
    // Unmounts on every way out, including a failed ASSERT. Declared after dir, it is destroyed
    // first, so the tmpfs is gone before the scratch folder is cleaned up.
    struct Unmount {
        QString disk;
        ~Unmount() { runTool(QStringLiteral("umount"), {disk}); }
    } unmount{disk};

    // The old text and a copy of it take 80 KiB of the 256, so the copy fits; the 400 KiB written
    // below cannot.
    const QByteArray old(40 * 1024, 'o');
    const QString path = disk + QStringLiteral("/notes.md");
    const QString other = disk + QStringLiteral("/link.md");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);

    bool failed = false;
    try {
        AtomicFileWriter::writeDocument(path, QByteArray(400 * 1024, 'n'));
    } catch (const CorvaneError &error) {
        failed = true;
        EXPECT_FALSE(error.errorDescription().isEmpty());
    }
    EXPECT_TRUE(failed) << "the write claimed success on a full disk";
    // Compared inside EXPECT_TRUE, so a mismatch does not print two 40 KiB texts.
    EXPECT_TRUE(TestSupport::fileContents(path) == old);
    EXPECT_TRUE(TestSupport::fileContents(other) == old);
    EXPECT_EQ(entries(disk), (QStringList{"link.md", "notes.md"}));
}

} // namespace
