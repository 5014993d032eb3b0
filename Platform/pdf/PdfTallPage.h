#pragma once

#include <QByteArray>

#include <vector>

namespace Platform {

// One printed part of a laid-out page: page 1 of `pdf` shows the document from `top` (CSS px,
// at the page's top edge) down; its content is trustworthy down to `bottom`. A document short
// enough for one page has one strip [0, height); a taller one has strips that follow each other
// without gaps, each printed with some overlap below its `bottom`.
struct PdfTallPageStrip {
    QByteArray pdf;
    double top = 0;
    double bottom = 0;
};

// The laid-out page printed for slicing: `captureWidth` × `contentHeight` CSS px of document.
struct PdfTallPage {
    double captureWidth = 0;
    double contentHeight = 0;
    std::vector<PdfTallPageStrip> strips;

    // A document printed as one tall page (tests and benchmarks build these from their own PDFs).
    static PdfTallPage single(QByteArray pdf, double captureWidth, double contentHeight) {
        return PdfTallPage{captureWidth, contentHeight, {PdfTallPageStrip{std::move(pdf), 0, contentHeight}}};
    }
};

} // namespace Platform
