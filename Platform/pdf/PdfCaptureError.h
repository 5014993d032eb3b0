#pragma once

#include "foundation/CorvaneError.h"

namespace Platform {

// Why the PDF capture layer could not print, cut or compose a page. The PDF exporter maps the
// kind onto its own error cases, so these texts rarely reach the user.
class PdfCaptureError : public CorvaneError {
public:
    enum class Kind {
        printFailed, // the engine printed nothing, or the document could not be written
        invalidPdf,  // bytes that are not a readable PDF with a non-empty first page
        invalidRange // a slice that is empty, inverted, not finite or outside the document
    };
    PdfCaptureError(Kind kind, const QString &detail);
    ~PdfCaptureError() override;
    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};

} // namespace Platform
