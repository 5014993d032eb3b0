/*
 * Checks the archives that ZIPArchive builds in memory, down to single bytes and at the limits of
 * the format. Small archives are compared with bytes written out by hand. Larger ones are saved to
 * a scratch folder and read by Python's zipfile and by unzip, so the writer is not judged by its
 * own reading code. The limit tests look for a DOCXExportError of the right kind, or for none just
 * inside the limit.
 */
#include "TestSupport.h"
#include "export/DOCXExportError.h"
#include "export/ZIPArchive.h"

#include <QFile>

using TestSupport::runTool;
using TestSupport::ScratchDir;

namespace {

// Lists the archive through Python's zipfile: testzip() result, then one line per entry.
const char kListScript[] =
    "import sys, zipfile\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "print(z.testzip())\n"
    "for i in z.infolist():\n"
    "    print(i.filename, i.date_time, i.file_size, i.compress_type, i.flag_bits)\n";

QByteArray archiveOf(const QList<ZIPArchive::File> &files) { return ZIPArchive(files).archiveData(); }

// The value returned after ADD_FAILURE() just completes the function. No test here expects
// invalidHTML, so it cannot be mistaken for the right answer.
DOCXExportError::Kind failureOf(const ZIPArchive &archive) {
    try {
        archive.archiveData();
    } catch (const DOCXExportError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "archive was written";
    return DOCXExportError::Kind::invalidHTML;
}

} // namespace

TEST(ZIPArchive, SmallArchiveHasExactBytes) {
    // Numbers are stored with the low byte first: the CRC 0x352441C2 appears as c2412435 and the
    // flag 0x0800 as 0008. The local entry takes 30 bytes of header, 1 of name and 3 of data, so
    // the directory starts at 34, or 0x22. The directory entry is 46 + 1 = 47 bytes, or 0x2f.
    const QByteArray expected = QByteArray::fromHex(
        // local header: signature, version 20, flag 0x0800, stored, time 0, date 1980-01-01
        "504b0304" "1400" "0008" "0000" "0000" "2100"
        "c2412435" "03000000" "03000000" "0100" "0000" "61" "616263"
        // central directory header, local header at offset 0
        "504b0102" "1400" "1400" "0008" "0000" "0000" "2100"
        "c2412435" "03000000" "03000000" "0100" "0000" "0000" "0000" "0000" "00000000" "00000000" "61"
        // end record: one entry, directory of 47 bytes at offset 34
        "504b0506" "0000" "0000" "0100" "0100" "2f000000" "22000000" "0000");
    EXPECT_EQ(archiveOf({{QStringLiteral("a"), QByteArrayLiteral("abc")}}).toHex(), expected.toHex());
}

TEST(ZIPArchive, EmptyListIsOnlyTheEndRecord) {
    // The signature followed by 18 zero bytes: no entries, and a directory of size 0 at offset 0.
    EXPECT_EQ(archiveOf({}).toHex(), QByteArray("504b0506000000000000000000000000000000000000"));
}

TEST(ZIPArchive, Crc32MatchesKnownValues) {
    EXPECT_EQ(ZIPArchive::crc32({}), 0u);
    EXPECT_EQ(ZIPArchive::crc32("abc"), 0x352441C2u);
    EXPECT_EQ(ZIPArchive::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(ZIPArchive, NonAsciiNameCountsBytes) {
    const QString name = QStringLiteral("dossier/résumé ✓.txt");
    const QByteArray zip = archiveOf({{name, QByteArrayLiteral("x")}});
    const QByteArray utf8 = name.toUtf8();
    // Bytes 26 and 27 of the local header hold the length of the name, low byte first. This name
    // has 20 characters but 24 bytes in UTF-8, so a count of characters would cut it short and
    // shift the data after it.
    EXPECT_EQ(quint8(zip[26]) | (quint8(zip[27]) << 8), utf8.size());
    EXPECT_EQ(zip.mid(30, utf8.size()), utf8);

    ScratchDir dir;
    const QString path = dir.write(QStringLiteral("names.zip"), zip);
    const auto listed = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kListScript), path});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // After the date come the file size 1, method 0 for stored and the flag 2048, which is 0x0800
    // and tells readers that the name is UTF-8.
    EXPECT_THAT(QString::fromUtf8(listed.out).toStdString(),
                ::testing::HasSubstr((name + QStringLiteral(" (1980, 1, 1, 0, 0, 0) 1 0 2048")).toStdString()));
}

TEST(ZIPArchive, ManyAndLargeEntriesPassOutsideTools) {
    QList<ZIPArchive::File> files;
    // i % 17 varies the sizes and makes each seventeenth file empty, starting with entry 0, so
    // offsets do not advance by a fixed step.
    for (int i = 0; i < 3000; ++i)
        files.append({QStringLiteral("many/entry-%1.txt").arg(i), QByteArray::number(i).repeated(i % 17)});
    files.append({QStringLiteral("empty.bin"), {}});
    QByteArray large(24 * 1024 * 1024, Qt::Uninitialized);
    // Fills the whole array, which was created uninitialised, with varied bytes, so that data
    // written at the wrong place would change the CRC. The product is computed in 64 bits on the
    // usual platforms and does not overflow.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 2654435761u) >> 13);
    files.append({QStringLiteral("large.bin"), large});

    ScratchDir dir;
    const QString path = dir.write(QStringLiteral("many.zip"), archiveOf(files));

    const auto tested = runTool(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-t"), path});
    EXPECT_EQ(tested.exitCode, 0) << tested.err.toStdString();
    // Python's test command can report a damaged entry in its output and still exit with 0, so the
    // text has to be checked too.
    EXPECT_FALSE(tested.out.contains("corrupted")) << tested.out.toStdString();

    const auto listed = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kListScript), path});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList lines = QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line more than there are files, because the script prints the result of testzip() first.
    ASSERT_EQ(lines.size(), files.size() + 1);
    EXPECT_EQ(lines[0], QStringLiteral("None")); // no entry failed its CRC
    EXPECT_EQ(lines[1], QStringLiteral("many/entry-0.txt (1980, 1, 1, 0, 0, 0) 0 0 2048"));
    EXPECT_EQ(lines.last(), QStringLiteral("large.bin (1980, 1, 1, 0, 0, 0) %1 0 2048").arg(large.size()));

    const auto unzipped = runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
    EXPECT_EQ(unzipped.exitCode, 0) << unzipped.out.toStdString();
}

TEST(ZIPArchive, EntryCountLimit) {
    // 65,535 entries would put the Zip64 sentinel 0xFFFF into the end record.
    EXPECT_EQ(ZIPArchive::Limits().maxEntries, 65534);
    // The entries all share one name. The writer accepts duplicates, so the count is the only
    // thing being tested.
    QList<ZIPArchive::File> files(65534, ZIPArchive::File{QStringLiteral("f"), {}});
    const QByteArray zip = ZIPArchive(files).archiveData();
    // The end record is the last 22 bytes, and the two entry counts start at its byte 8. 65534 is
    // 0xFFFE, stored as feff.
    EXPECT_EQ(zip.right(22).mid(8, 4).toHex(), QByteArray("feff" "feff"));
    files.append({QStringLiteral("f"), {}});
    // Too many entries give archiveFailed, not the documentTooLarge used for names and sizes.
    EXPECT_EQ(failureOf(ZIPArchive(files)), DOCXExportError::Kind::archiveFailed);
}

TEST(ZIPArchive, SizeLimitsFailWithDocumentTooLarge) {
    using Kind = DOCXExportError::Kind;
    struct Case {
        const char *what;
        ZIPArchive::Limits limits;
        QList<ZIPArchive::File> files;
        std::optional<Kind> failure;
    };
    const QByteArray hundred(100, 'x');
    // ASCII letters take one byte each in UTF-8, so these lengths are also byte counts. The length
    // field has 16 bits and cannot hold more than 65535.
    const QString longName(65536, QLatin1Char('n'));
    const QString longestName(65535, QLatin1Char('n'));
    // Two 100-byte files named "a": the second local header at 131, the directory at 262.
    const QList<ZIPArchive::File> two{{QStringLiteral("a"), hundred}, {QStringLiteral("a"), hundred}};
    // Every size and offset grows with the archive, so the final length before the end record
    // (356 bytes here) is the boundary that counts.
    const std::vector<Case> cases{
        {"name of 65,535 bytes", {}, {{longestName, {}}}, std::nullopt},
        {"name of 65,536 bytes", {}, {{longName, {}}}, Kind::documentTooLarge},
        {"file larger than the limit", {65534, 65535, 99}, {{QStringLiteral("a"), hundred}}, Kind::documentTooLarge},
        {"archive one byte beyond the limit", {65534, 65535, 355}, two, Kind::documentTooLarge},
        {"archive exactly at the limit", {65534, 65535, 356}, two, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Constructing the archive is not where the limits show: the error is expected from
        // archiveData(), the call that failureOf() guards.
        const ZIPArchive archive(c.files, c.limits);
        if (c.failure)
            EXPECT_EQ(failureOf(archive), *c.failure);
        else
            EXPECT_NO_THROW(archive.archiveData());
    }
}
