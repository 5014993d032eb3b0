#pragma once

#include "PDFExportPreset.h"
#include "foundation/CancellationToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

// Lays a page out on paper and returns the PDF bytes. Held by std::shared_ptr.
class PDFPreviewRendering {
public:
    virtual ~PDFPreviewRendering() = default;
    // May throw a CorvaneError.
    virtual QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl> sourceURL,
                                              PDFExportPreset preset) = 0;
    // The same, stopping as soon as it can once the token is cancelled (CancellationError). This
    // form checks the token around the three-argument one; a conformer whose work can stop
    // earlier overrides it.
    virtual QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset,
                                              CancellationToken token);
    // A4 with standard margins; the result or failure passes through unchanged. A conformer that
    // overrides the three-argument form brings these back with `using PDFPreviewRendering::renderPDF;`.
    QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl> sourceURL);
};
