#pragma once

#include "PDFExportPreset.h"
#include "pdf/PDFInnerBreakpoints.h"
#include "pdf/PDFSlice.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <vector>

// The paper of a PDF render and how the laid-out page is cut and drawn onto it: paper and content
// rectangles, the slices of the document and their composition into one PDF. The session and the
// exporter both use it; it uses neither.
class PDFPageLayout {
public:
    PDFPageLayout() = delete;

    // Points: A4 595.28 × 841.89, US Letter 612 × 792.
    static QSizeF paperSize(PDFExportPreset::Paper paper);
    // Points: 36 for standard, 18 for compact.
    static double margin(PDFExportPreset::Margins margins);
    static QRectF paperRect(const PDFExportPreset &preset);
    // The paper rectangle inset by the margin on all four sides.
    static QRectF contentRect(const PDFExportPreset &preset);
    // CSS pixels of document that fill the content rectangle when captureWidth is scaled to its width.
    static double pageHeight(const QRectF &contentRect, double captureWidth);

    // Slices following each other from 0 to the document's height; each cut moves up to the last
    // break point that still fills 55 % of the page. Where there is none (a block taller than the
    // rest of the page), the last inner block breakpoint that fills 55 %, else the last inner
    // breakpoint of any kind below the page's start: a page then ends between two lines, and
    // only a line or image taller than a page is cut.
    static std::vector<PDFSlice> paginate(QList<double> breakpoints, double contentHeight, double pageHeight,
                                          const PDFInnerBreakpoints &inner = {});

    // One paper-sized page per slice page, the slice drawn scaled to the content width at the top
    // left of the content rectangle and clipped to it, on the page's ground colour when given.
    // invalidPDF for a slice that is not a one-page PDF with a non-empty box; printFailed when
    // the document cannot be written.
    static QByteArray composePDF(const QList<QByteArray> &pages, const QRectF &paperRect, const QRectF &contentRect,
                                 const QColor &ground = QColor());
    // The colour of a computed CSS background ("rgb(…)"/"rgba(…)"); invalid when it is not one or
    // is fully transparent.
    static QColor groundColour(const QString &cssColour);
};
