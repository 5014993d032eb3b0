/*
 * Fills a small disk completely and checks that each way of writing a file reports an error and
 * keeps what was there before. The fixture mounts a tmpfs for the test and unmounts it afterwards.
 * The order matters: the earlier files are written first, then the disk is filled, and only then
 * do the writers run against those files. Where mounting is not permitted the test is skipped.
 */
#include "HTMLTemplate.h"
#include "RenderCustomization.h"
#include "TestSupport.h"
#include "export/DOCXExporter.h"
#include "export/HTMLExporter.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/CorvaneError.h"
#include "foundation/UserDefaults.h"
#include "pdf/PDFExporter.h"

#include <QDir>
#include <QFile>

#include <functional>

using TestSupport::ScratchDir;

namespace {

QString page(const QString &body) { return HTMLTemplate::build(body, QStringLiteral("Note"), RenderCustomization::none()); }

// The same request serves the HTML, Word and PDF exporters, which differ here only in the
// destination path. The body is short, so the output stays small.
ExportRequest requestTo(const QString &path) {
    return ExportRequest(page(QStringLiteral("<h1>Note</h1><p>A short note.</p>")),
                         RenderContext(std::nullopt, QStringLiteral("Note"), RenderPurpose::htmlExport),
                         QUrl::fromLocalFile(path));
}

// The error text of one failed write; absent when the write claims success.
template <typename Run>
std::optional<QString> errorOf(Run run) {
    try {
        run();
    } catch (const CorvaneError &error) {
        // An error without a description still yields a text, so the caller cannot mistake it for
        // success. Exceptions of other types pass through and fail the test.
        return error.errorDescription().isEmpty() ? QStringLiteral("(no description)") : error.errorDescription();
    }
    return std::nullopt;
}

// A small tmpfs of the test's own, filled to the last byte after each writer's earlier file is
// in place. Small writes are the case that matters: the file layer buffers them until commit.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_mount = m_dir.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_mount);
        const auto mounted = TestSupport::runTool(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=256k"),
             QStringLiteral("tmpfs"), m_mount});
        // Skipping leaves m_mounted false, so TearDown does not try to unmount a directory that
        // was never mounted.
        if (mounted.exitCode != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root with CAP_SYS_ADMIN): " << mounted.err.toStdString();
        m_mounted = true;
    }
    // Runs before the fixture's members are destroyed, so the mount is gone by the time m_dir
    // goes.
    void TearDown() override {
        if (m_mounted)
            TestSupport::runTool(QStringLiteral("umount"), {m_mount});
    }
    QString path(const QString &name) const { return m_mount + QLatin1Char('/') + name; }
    void fill() {
        QFile filler(path(QStringLiteral("filler")));
        // Without a buffer each write goes straight to the file system, so a full disk shows in
        // the return value at once.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(4096, 'f');
        // Whole chunks take up most of the space quickly. A short or failed write ends the loop,
        // and the single bytes after it use up what remains.
        while (filler.write(chunk) == chunk.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
        // Confirms that not even one byte fits any more; otherwise the writers could succeed for
        // the wrong reason.
        ASSERT_EQ(filler.write("f", 1), -1) << "the disk did not fill";
    }

    ScratchDir m_dir;
    QString m_mount;
    bool m_mounted = false;
};

TEST_F(FullDiskTest, EveryWriterFailsAndKeepsTheEarlierFile) {
    const QByteArray kEarlier("{\"Key\": \"earlier value\"}\n");
    struct Writer {
        const char *file;
        std::function<std::optional<QString>(const QString &path)> write;
    };
    const std::vector<Writer> writers = {
        {"atomic.txt",
         [](const QString &p) { return errorOf([&] { Platform::AtomicFileWriter::write(p, QByteArray(300, 'n')); }); }},
        {"defaults.json",
         [](const QString &p) -> std::optional<QString> {
             // The settings object does not report through an exception, so its error is read from
             // lastWriteError after the change.
             Platform::UserDefaults defaults(p);
             defaults.setValue(QStringLiteral("Key"), QStringLiteral("new value"));
             return defaults.lastWriteError();
         }},
        {"page.html",
         [](const QString &p) { return errorOf([&] { TestSupport::await(HTMLExporter().exportDocument(requestTo(p))); }); }},
        {"page.docx",
         [](const QString &p) { return errorOf([&] { TestSupport::await(DOCXExporter().exportDocument(requestTo(p))); }); }},
        {"page.pdf",
         [](const QString &p) { return errorOf([&] { TestSupport::await(PDFExporter().exportDocument(requestTo(p))); }); }},
    };
    // Each file is closed at the end of its turn, which flushes the contents to the disk while
    // there is still room.
    for (const Writer &writer : writers) {
        QFile earlier(path(QString::fromLatin1(writer.file)));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(kEarlier);
    }
    fill();
    // Taken after filling, so it names the five earlier files and the filler. Each failed write
    // must leave exactly this list, without a temporary file.
    const QStringList listing = QDir(m_mount).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.file);
        const QString target = path(QString::fromLatin1(writer.file));
        const std::optional<QString> error = writer.write(target);
        EXPECT_TRUE(error.has_value()) << "the write reported success";
        const QByteArray now = TestSupport::fileContents(target);
        // Compared as a condition, so that a failure prints the size and the first 40 bytes
        // instead of the whole content.
        EXPECT_TRUE(now == kEarlier) << now.size() << " bytes: " << now.left(40).toStdString();
        EXPECT_EQ(QDir(m_mount).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), listing);
    }
    // The settings read back as they were before the failed write.
    Platform::UserDefaults reread(path(QStringLiteral("defaults.json")));
    EXPECT_EQ(reread.stringForKey(QStringLiteral("Key")), QStringLiteral("earlier value"));
}

} // namespace
