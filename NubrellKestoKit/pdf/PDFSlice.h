#pragma once

// A vertical range [top, bottom) of the laid-out document, in CSS pixels from its top.
struct PDFSlice {
    double top = 0;
    double bottom = 0;

    double height() const { return bottom - top; }
    friend bool operator==(const PDFSlice &a, const PDFSlice &b) { return a.top == b.top && a.bottom == b.bottom; }
};
