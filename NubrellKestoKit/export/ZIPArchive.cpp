/*
 * Writes a list of files as one uncompressed ZIP archive in memory. archiveData goes through the
 * files once, appending header, name and bytes of each and noting its CRC, size and offset; it
 * then repeats those notes as the central directory and closes with the end record. Sizes and
 * offsets are checked against the limits before they are narrowed to 32 bits. With the fixed time
 * stamp, the same files in the same order give the same bytes.
 */
#include "export/ZIPArchive.h"

#include "export/DOCXExportError.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 kLocalHeaderSignature = 0x04034B50;
constexpr quint32 kCentralHeaderSignature = 0x02014B50;
constexpr quint32 kEndRecordSignature = 0x06054B50;
constexpr quint16 kVersion = 20;
// Bit 11 declares the entry name to be UTF-8, matching the toUtf8() in archiveData.
constexpr quint16 kUtf8NameFlag = 0x0800;
constexpr quint16 kStored = 0;

void put16(QByteArray &out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Low byte first, whatever the byte order of the machine: 0x04034B50 is written as 50 4B 03 04.
void put32(QByteArray &out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 24) & 0xFF));
}

// The fields the local header and the central directory header share, from "version needed"
// to "extra field length" (none): a stored entry, its size twice, a UTF-8 name.
void putSharedHeaderFields(QByteArray &out, quint32 crc, quint32 size, qsizetype nameBytes) {
    put16(out, kVersion);
    put16(out, kUtf8NameFlag);
    put16(out, kStored);
    put16(out, ZIPArchive::kDosTime);
    put16(out, ZIPArchive::kDosDate);
    put32(out, crc);
    put32(out, size);
    put32(out, size);
    // archiveData has checked the length against maxNameBytes, whose default of 65535 just fits 16
    // bits.
    put16(out, static_cast<quint16>(nameBytes));
    put16(out, 0);
}

[[noreturn]] void tooLarge() { throw DOCXExportError(DOCXExportError::Kind::documentTooLarge); }

} // namespace

ZIPArchive::ZIPArchive(QList<File> files) : ZIPArchive(std::move(files), Limits()) {}

ZIPArchive::ZIPArchive(QList<File> files, Limits limits) : m_files(std::move(files)), m_limits(limits) {}

quint32 ZIPArchive::crc32(const QByteArray &bytes) {
    // zlib's table-driven CRC; it takes at most UINT_MAX bytes per call.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const auto *data = reinterpret_cast<const Bytef *>(bytes.constData());
    // Empty input skips the loop and gives 0.
    for (qsizetype done = 0; done < bytes.size();) {
        const uInt chunk = uInt(std::min<qsizetype>(bytes.size() - done, std::numeric_limits<uInt>::max()));
        crc = ::crc32(crc, data + done, chunk);
        done += chunk;
    }
    return quint32(crc);
}

QByteArray ZIPArchive::archiveData() const {
    if (m_files.size() > m_limits.maxEntries)
        throw DOCXExportError(DOCXExportError::Kind::archiveFailed);

    QByteArray out;
    QList<CentralEntry> entries;
    entries.reserve(m_files.size());
    for (const File &file : m_files) {
        CentralEntry entry;
        entry.name = file.path.toUtf8();
        if (entry.name.size() > m_limits.maxNameBytes)
            tooLarge();
        if (file.contents.size() > m_limits.maxSizeOrOffset)
            tooLarge();
        if (out.size() > m_limits.maxSizeOrOffset)
            tooLarge();
        entry.size = static_cast<quint32>(file.contents.size());
        // Taken before the header is appended, as the offset must point at the signature. The
        // header has 30 bytes, so after a first file with a 5-byte name and 10 bytes of contents
        // the second entry starts at 45.
        entry.offset = static_cast<quint32>(out.size());
        entry.crc = crc32(file.contents);

        put32(out, kLocalHeaderSignature);
        putSharedHeaderFields(out, entry.crc, entry.size, entry.name.size());
        out.append(entry.name);
        out.append(file.contents);
        entries.append(std::move(entry));
    }

    // The last file may have pushed the end past the limit, which the check inside the loop saw
    // only before appending it.
    const qint64 directoryOffset = out.size();
    if (directoryOffset > m_limits.maxSizeOrOffset)
        tooLarge();
    for (const CentralEntry &entry : std::as_const(entries)) {
        put32(out, kCentralHeaderSignature);
        put16(out, kVersion); // version made by
        putSharedHeaderFields(out, entry.crc, entry.size, entry.name.size());
        put16(out, 0); // comment length
        put16(out, 0); // disk number start
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, entry.offset);
        out.append(entry.name);
    }
    // Covers files and directory together, so the directory's size and its offset both fit the
    // 32-bit fields below.
    if (out.size() > m_limits.maxSizeOrOffset)
        tooLarge();
    // Measured before the end record is appended, which is not part of the directory.
    const qint64 directorySize = out.size() - directoryOffset;

    put32(out, kEndRecordSignature);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk, then entries in total: equal, as there is one disk. An empty list
    // gives a valid archive of just this 22-byte record.
    put16(out, static_cast<quint16>(entries.size()));
    put16(out, static_cast<quint16>(entries.size()));
    put32(out, static_cast<quint32>(directorySize));
    put32(out, static_cast<quint32>(directoryOffset));
    put16(out, 0);
    return out;
}
