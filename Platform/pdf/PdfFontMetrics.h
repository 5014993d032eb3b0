#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// The vertical reach of a font's glyphs in text space per unit of font size.
//
// lo/hi is the nominal box (FontDescriptor Ascent/Descent). Pagination cuts at the tops of line
// text boxes, which are this box rounded to layout units, so the nominal box of the line beside
// a cut can reach a fraction of a point over it (further with line heights below ascent plus
// descent) and the line would be kept, clipped, in the next slice. Where the font program is an
// embedded TrueType font addressed by glyph id (what Chromium writes: Type0, Identity-H,
// CIDToGIDMap Identity), each shown glyph is bounded by its own outline box from the glyf table
// instead, which holds all of its ink.
struct PdfFontMetrics {
    bool known = false;
    double lo = 0, hi = 0;
    std::vector<float> glyphLo, glyphHi; // per glyph id; empty glyphs have lo > hi
    std::vector<uint16_t> cidToGid;      // empty: identity

    // The metrics of a font resource; unknown where the font is missing or not understood
    // (vertical writing included).
    static PdfFontMetrics of(QPDFObjectHandle font);

    // Widens [lo, hi] by the outline boxes of the glyphs of the shown strings; false where a
    // glyph is unknown. Left as it was when nothing shown has an outline.
    bool glyphReach(const std::vector<std::string> &strings, double &reachLo, double &reachHi) const;
};

} // namespace Platform
