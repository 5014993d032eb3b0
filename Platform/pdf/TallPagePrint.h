#pragma once

#include "pdf/PdfTallPage.h"

#include <QCoroTask>

namespace Platform {

class PdfOffscreenView;

// Prints the laid-out page of a PdfOffscreenView as one tall PDF page whose layout agrees with
// the screen layout word for word, so slices measured on screen can be cut from it:
//  - just before printing, a print-only style overrides @page size and margins and pins the html
//    width to the screen's, and the print and screen media rules are swapped (the print must
//    look like the screen); both are undone once the engine has printed;
//  - page dimensions are multiples of 6 pt, the only sizes at which Qt and Chromium agree on the
//    page size, so the engine never rescales;
//  - the print needs the Blink flags set by prepareWebEngine().
// A document taller than the engine can print on one page is printed in strips, one print per
// strip, each shifted up to its top; the slice cutter joins them.
class TallPagePrint {
public:
    struct Options {
        // The tallest page printed in one piece, in points (a multiple of 6).
        double maxPageHeight = 0;
        // How far each strip's print reaches below its bottom, in CSS px: a line or block that
        // would straddle the page's end is pushed off the page by the engine, so a strip's last
        // `overlap` px are taken from the next strip.
        double stripOverlap = 0;
        Options();
    };

    // captureWidth and contentHeight in CSS px, as measured on screen (the document's
    // scrollWidth and scrollHeight; captureWidth at least the view's width).
    // Throws PdfCaptureError: printFailed when the engine printed nothing, invalidPdf when it
    // printed something qpdf cannot read or a page of unexpected size, invalidRange for a
    // size that is not positive and finite.
    static QCoro::Task<PdfTallPage> print(PdfOffscreenView &view, double captureWidth, double contentHeight,
                                          Options options = Options());

    // The smallest multiple of 6 not below value.
    static double ceil6(double value);
};

} // namespace Platform
