#pragma once

#include "DocumentExporting.h"
#include "export/DOCXPackage.h"

// Word (DOCX) export: the rendered page through the HTML import into WordprocessingML, packed by
// our own ZIP writer.
class DOCXExporter : public DocumentExporting {
public:
    static constexpr qsizetype kMaxHTMLBytes = 33554432; // 32 MiB of UTF-8

    DOCXExporter();

    ExportFormat format() const override { return m_format; }

    // Converts on the calling (main) thread, then writes the archive atomically off it. Throws
    // DOCXExportError, or Platform::FileWriteError when the file cannot be written.
    QCoro::Task<void> exportDocument(ExportRequest request) override;

    // Throws DOCXExportError::documentTooLarge for HTML beyond 32 MiB of UTF-8 or not encodable.
    static DOCXPackage makePackage(const QString &html, const QString &title);

private:
    ExportFormat m_format;
};
