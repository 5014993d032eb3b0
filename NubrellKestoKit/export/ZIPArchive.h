#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// An in-memory ZIP archive of stored (uncompressed) entries: local headers, central directory and
// end record, no Zip64, no extra fields, no comments.
class ZIPArchive {
public:
    struct File {
        QString path;       // the entry name, unchanged ("word/document.xml")
        QByteArray contents;
    };

    // Stays below the Zip64 sentinels (0xFFFF entries, 0xFFFFFFFF sizes and offsets), which make
    // strict readers look for Zip64 records. Tests lower them to reach the errors cheaply.
    struct Limits {
        qsizetype maxEntries = 65534;
        qsizetype maxNameBytes = 65535;
        qint64 maxSizeOrOffset = 0xFFFFFFFE;
    };

    struct CentralEntry {
        QByteArray name;
        quint32 crc = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };

    explicit ZIPArchive(QList<File> files);
    ZIPArchive(QList<File> files, Limits limits);

    const QList<File> &files() const { return m_files; }

    // The complete archive. Throws DOCXExportError: archiveFailed for too many entries,
    // documentTooLarge for a name, a file, an offset or a directory beyond the limits. A failure
    // returns nothing partial.
    QByteArray archiveData() const;

    // CRC-32 of ISO 3309 / ZIP (reflected 0xEDB88320, initial 0xFFFFFFFF, final complement).
    static quint32 crc32(const QByteArray &bytes);

    // Every entry carries 1980-01-01 00:00: DOS date 0 would read as month 0, day 0.
    static constexpr quint16 kDosTime = 0;
    static constexpr quint16 kDosDate = (0 << 9) | (1 << 5) | 1;

private:
    QList<File> m_files;
    Limits m_limits;
};
