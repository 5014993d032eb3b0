/*
 * Works out how far a font's glyphs reach above and below the baseline, per unit of font size.
 * PdfFontMetrics::of takes a font-wide range from the font matrix and box of a Type 3 font, or
 * from the descriptor of other fonts. For a CIDFontType2 descendant it also tries to read a box
 * for each glyph from the embedded program. glyphReach later uses those boxes to get a tighter
 * range for particular strings. The two results are independent, so failing to read the glyph
 * boxes still leaves the font-wide range available.
 */
#include "pdf/PdfFontMetrics.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

namespace Platform {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Does no bounds checking: the caller must make sure that at + bytes stays within data, and bytes
// may be at most 4.
uint32_t bigEndian(const std::string &data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | uint8_t(data[at + size_t(i)]);
    return value;
}

// The vertical outline box of every glyph of a TrueType font program, per unit of font size.
// False when the program is not a TrueType font with readable head, maxp, loca and glyf tables.
bool readGlyphBounds(const std::string &font, std::vector<float> &lo, std::vector<float> &hi) {
    if (font.size() < 12)
        return false;
    const uint32_t version = bigEndian(font, 0, 4);
    if (version != 0x00010000 && version != 0x74727565) // 1.0 or 'true'
        return false;
    const size_t tableCount = bigEndian(font, 4, 2);
    if (font.size() < 12 + 16 * tableCount)
        return false;
    std::map<std::string, std::pair<size_t, size_t>> tables;
    for (size_t i = 0; i < tableCount; ++i) {
        const size_t record = 12 + 16 * i;
        const size_t offset = bigEndian(font, record + 8, 4);
        const size_t length = bigEndian(font, record + 12, 4);
        // Testing offset first keeps the subtraction from wrapping around, and comparing this way
        // avoids overflow in offset + length where size_t is 32 bits.
        if (offset > font.size() || length > font.size() - offset)
            return false;
        tables[font.substr(record, 4)] = {offset, length};
    }
    for (const char *tag : {"head", "maxp", "loca", "glyf"})
        if (!tables.count(tag))
            return false;
    const auto [head, headLength] = tables["head"];
    const auto [maxp, maxpLength] = tables["maxp"];
    const auto [loca, locaLength] = tables["loca"];
    const auto [glyf, glyfLength] = tables["glyf"];
    if (headLength < 54 || maxpLength < 6)
        return false;
    const double unitsPerEm = bigEndian(font, head + 18, 2);
    const uint32_t locaFormat = bigEndian(font, head + 50, 2);
    const size_t glyphCount = bigEndian(font, maxp + 4, 2);
    // An unknown format gives entry size 0, which the next check rejects.
    const int entry = locaFormat == 0 ? 2 : locaFormat == 1 ? 4 : 0;
    // The table holds one more entry than there are glyphs, because a glyph ends where the next
    // one begins; location(glyph + 1) relies on this for the last glyph.
    if (!(unitsPerEm > 0) || entry == 0 || locaLength < (glyphCount + 1) * size_t(entry))
        return false;
    auto location = [&](size_t glyph) {
        const size_t value = bigEndian(font, loca + glyph * size_t(entry), entry);
        // Two-byte entries store half the byte offset, so a stored 50 means byte 100.
        return entry == 2 ? 2 * value : value;
    };
    // Every box starts inverted (lo above hi), which marks a glyph without ink; glyphReach skips
    // such boxes.
    lo.assign(glyphCount, float(kInf));
    hi.assign(glyphCount, float(-kInf));
    for (size_t glyph = 0; glyph < glyphCount; ++glyph) {
        const size_t begin = location(glyph), end = location(glyph + 1);
        if (end <= begin)
            continue; // no outline, no ink
        // The glyph header read below takes 10 bytes. Returning here leaves lo and hi partly
        // filled, so the caller has to clear them.
        if (end > glyfLength || end - begin < 10)
            return false;
        // The cast restores the sign: 0xFE00 becomes -512, which at 2048 units per em gives -0.25.
        const auto yMin = int16_t(bigEndian(font, glyf + begin + 4, 2));
        const auto yMax = int16_t(bigEndian(font, glyf + begin + 8, 2));
        lo[glyph] = float(std::min(yMin, yMax) / unitsPerEm);
        hi[glyph] = float(std::max(yMin, yMax) / unitsPerEm);
    }
    return true;
}

// Glyph boxes of an embedded TrueType CID font; left empty where anything is not understood.
void readGlyphs(QPDFObjectHandle cidFont, QPDFObjectHandle descriptor, PdfFontMetrics &metrics) {
    try {
        QPDFObjectHandle program = descriptor.getKey("/FontFile2");
        QPDFObjectHandle map = cidFont.getKey("/CIDToGIDMap");
        if (!program.isStream())
            return;
        std::vector<uint16_t> cidToGid;
        if (map.isStream()) {
            const auto data = map.getStreamData(qpdf_dl_generalized);
            const std::string bytes(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
            // An odd trailing byte is ignored.
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                cidToGid.push_back(uint16_t(bigEndian(bytes, i, 2)));
            // An empty cidToGid means identity to glyphReach, so an empty map stream must not get
            // as far as storing glyph boxes.
            if (cidToGid.empty())
                return;
        } else if (!map.isNull() && !(map.isName() && map.getName() == "/Identity")) {
            return;
        }
        const auto data = program.getStreamData(qpdf_dl_generalized);
        const std::string bytes(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
        if (readGlyphBounds(bytes, metrics.glyphLo, metrics.glyphHi)) {
            metrics.cidToGid = std::move(cidToGid);
        } else {
            metrics.glyphLo.clear();
            metrics.glyphHi.clear();
        }
    } catch (const std::exception &) {
        // qpdf throws when a stream cannot be decoded. Empty vectors make glyphReach return false.
        metrics.glyphLo.clear();
        metrics.glyphHi.clear();
    }
}

} // namespace

PdfFontMetrics PdfFontMetrics::of(QPDFObjectHandle font) {
    PdfFontMetrics metrics;
    if (font.isDictionary()) {
        const std::string subtype = font.getKey("/Subtype").isName() ? font.getKey("/Subtype").getName() : "";
        if (subtype == "/Type3") {
            QPDFObjectHandle bbox = font.getKey("/FontBBox");
            QPDFObjectHandle fm = font.getKey("/FontMatrix");
            if (bbox.isRectangle() && fm.isMatrix()) {
                const auto r = bbox.getArrayAsRectangle();
                const auto m = fm.getArrayAsMatrix();
                double lo = kInf, hi = -kInf;
                // All four corners are needed because the matrix may rotate or skew the box, so
                // that x also contributes to height.
                for (double x : {r.llx, r.urx})
                    for (double y : {r.lly, r.ury}) {
                        // With b = f = 0 and d = 0.001, a corner at y = 800 reaches 0.8.
                        const double reach = m.b * x + m.d * y + m.f;
                        lo = std::min(lo, reach);
                        hi = std::max(hi, reach);
                    }
                metrics.known = true;
                metrics.lo = lo;
                metrics.hi = hi;
            }
        } else {
            bool vertical = false;
            QPDFObjectHandle described = font;
            if (subtype == "/Type0") {
                QPDFObjectHandle encoding = font.getKey("/Encoding");
                // Anything but the name /Identity-H counts as vertical here, including other
                // predefined encodings and embedded CMaps, and gets no metrics. This also lets
                // glyphReach take each two-byte code directly as a CID.
                vertical = !encoding.isName() || encoding.getName() != "/Identity-H";
                QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
                described = descendants.isArray() && descendants.getArrayNItems() > 0 ? descendants.getArrayItem(0)
                                                                                      : QPDFObjectHandle::newNull();
            }
            QPDFObjectHandle descriptor =
                described.isDictionary() ? described.getKey("/FontDescriptor") : QPDFObjectHandle::newNull();
            if (!vertical && descriptor.isDictionary() && described.isDictionary() &&
                described.getKey("/Subtype").isName() && described.getKey("/Subtype").getName() == "/CIDFontType2")
                readGlyphs(described, descriptor, metrics);
            if (!vertical && descriptor.isDictionary()) {
                QPDFObjectHandle ascent = descriptor.getKey("/Ascent");
                QPDFObjectHandle descent = descriptor.getKey("/Descent");
                // Equal or reversed values, such as both being 0, fall through to the font box.
                if (ascent.isNumber() && descent.isNumber() && ascent.getNumericValue() > descent.getNumericValue()) {
                    metrics.known = true;
                    // Descriptor values are in thousandths of the font size, and the range is
                    // stretched to include the baseline: descent -200 and ascent 900 give -0.2 to
                    // 0.9, while a descent of 50 gives 0.
                    metrics.lo = std::min(0.0, descent.getNumericValue()) / 1000.0;
                    metrics.hi = std::max(0.0, ascent.getNumericValue()) / 1000.0;
                } else if (descriptor.getKey("/FontBBox").isRectangle()) {
                    const auto r = descriptor.getKey("/FontBBox").getArrayAsRectangle();
                    metrics.known = true;
                    metrics.lo = std::min(r.lly, r.ury) / 1000.0;
                    metrics.hi = std::max(r.lly, r.ury) / 1000.0;
                }
            }
        }
    }
    return metrics;
}

// Widens the range passed in and never resets it, so the caller must initialise both ends. False
// means some code could not be resolved; the range may by then include earlier glyphs. Strings
// without ink return true and leave it unchanged.
bool PdfFontMetrics::glyphReach(const std::vector<std::string> &strings, double &reachLo, double &reachHi) const {
    if (glyphLo.empty())
        return false;
    for (const std::string &text : strings) {
        if (text.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < text.size(); i += 2) {
            size_t glyph = bigEndian(text, i, 2);
            // A code past the end of the map becomes glyphLo.size(), one beyond the last glyph, so
            // the check below rejects it.
            if (!cidToGid.empty())
                glyph = glyph < cidToGid.size() ? cidToGid[glyph] : glyphLo.size();
            if (glyph >= glyphLo.size())
                return false;
            if (glyphLo[glyph] <= glyphHi[glyph]) {
                reachLo = std::min({reachLo, double(glyphLo[glyph]), double(glyphHi[glyph])});
                reachHi = std::max({reachHi, double(glyphLo[glyph]), double(glyphHi[glyph])});
            }
        }
    }
    return true;
}

} // namespace Platform
