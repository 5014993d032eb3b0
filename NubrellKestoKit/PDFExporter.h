#pragma once

#include "CancellationToken.h"
#include "DocumentExporting.h"
#include "ExportFormat.h"
#include "ExportRequest.h"
#include "PDFExportPreset.h"
#include "PDFPreviewRendering.h"
#include "PDFSlice.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QUrl>

#include <optional>
#include <vector>

// Turns a rendered page into a paginated PDF on A4 or US Letter paper: the page is laid out once
// off screen, cut at block, table-row and code-line boundaries, and each slice is drawn into the
// content rectangle of one paper-sized page.
class PDFExporter {
public:
    PDFExporter();

    const ExportFormat &format() const { return m_format; }

    // Points: 36 for standard, 18 for compact.
    static double margin(PDFExportPreset::Margins margins);
    static QRectF paperRect(const PDFExportPreset &preset);
    // The paper rectangle inset by the margin on all four sides.
    static QRectF contentRect(const PDFExportPreset &preset);
    // CSS pixels of document that fill the content rectangle when captureWidth is scaled to its width.
    static double pageHeight(const QRectF &contentRect, double captureWidth);
    // The source URL's folder, or none.
    static std::optional<QUrl> baseURL(const std::optional<QUrl> &sourceURL);

    // Slices following each other from 0 to the document's height; each cut moves up to the last
    // break point that still fills 55 % of the page.
    static std::vector<PDFSlice> paginate(QList<double> breakpoints, double contentHeight, double pageHeight);

private:
    ExportFormat m_format;
};
