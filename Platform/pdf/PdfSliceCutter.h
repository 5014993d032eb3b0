#pragma once

#include "pdf/PdfTallPage.h"

#include <QByteArray>

#include <memory>

namespace Platform {

// Cuts one-page PDFs of vertical ranges out of a printed tall page, keeping text as text.
//
// The tall page is parsed and tokenised once, with every operation's vertical extent; each cut
// then writes only the operations that can draw inside its range (plus the state they need), so
// a viewer extracts only the slice's own text and a document of N slices does not grow as N².
// Culling is conservative: whatever cannot be bounded (shadings, rotated text, unknown operators,
// fonts without metrics) is kept in every slice. A range that spans two strips of a page printed
// in strips is joined from both, each clipped to its own part.
//
// A slice [top, bottom) in CSS px becomes a page with MediaBox
// [0 0 captureWidth×0.75 (bottom−top)×0.75] showing that part of the page at its top left.
class PdfSliceCutter {
public:
    // Throws PdfCaptureError: invalidPdf when a strip is not a readable PDF with a page,
    // invalidRange when the page has no strips or no size.
    explicit PdfSliceCutter(const PdfTallPage &page);
    ~PdfSliceCutter();
    PdfSliceCutter(const PdfSliceCutter &) = delete;
    PdfSliceCutter &operator=(const PdfSliceCutter &) = delete;

    double captureWidth() const;
    double contentHeight() const;

    // One-page PDF of [top, bottom) CSS px. Throws PdfCaptureError: invalidRange for an empty,
    // inverted or non-finite range or one outside the printed page; printFailed when the slice
    // cannot be written. `cull` false copies the whole page content (for comparisons).
    QByteArray cut(double top, double bottom, bool cull = true) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
