#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>

namespace Platform {

// Composes one-page PDFs onto paper-sized pages: each page's first page is drawn as a form,
// scaled to fit the content rectangle, placed at its top left and clipped to it. Rectangles are
// in PDF points with the origin at the bottom left. A ground colour, when given, fills the whole
// paper first (the page's own ground reaches the sheet's edges). Identical streams (the fonts
// every slice carries) are written once.
class PdfComposer {
public:
    // Throws PdfCaptureError: invalidPdf when a page is not a readable PDF with a first page of
    // positive size (or there are no pages), printFailed when the document cannot be written.
    static QByteArray compose(const QList<QByteArray> &pages, const QRectF &paperRect, const QRectF &contentRect,
                              const QColor &ground = QColor());
};

} // namespace Platform
