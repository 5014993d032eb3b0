/*
 * Works out the paper geometry of a PDF render, cuts the laid-out page into slices and passes the
 * captured slices to the composer. The rectangles are in points and the slices in CSS pixels;
 * pageHeight links the two. It therefore needs the same content rectangle as composePDF, or slices
 * would be clipped or leave space unused.
 */
#include "pdf/PDFPageLayout.h"

#include "pdf/PDFExportError.h"
#include "pdf/PdfCaptureError.h"
#include "pdf/PdfComposer.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

QSizeF PDFPageLayout::paperSize(PDFExportPreset::Paper paper) {
    switch (paper) {
    case PDFExportPreset::Paper::a4:
        return QSizeF(595.28, 841.89);
    case PDFExportPreset::Paper::usLetter:
        return QSizeF(612, 792);
    }
    return {};
}

double PDFPageLayout::margin(PDFExportPreset::Margins margins) {
    return margins == PDFExportPreset::Margins::standard ? 36.0 : 18.0;
}

QRectF PDFPageLayout::paperRect(const PDFExportPreset &preset) {
    return QRectF(QPointF(0, 0), paperSize(preset.paper));
}

QRectF PDFPageLayout::contentRect(const PDFExportPreset &preset) {
    const double m = margin(preset.margins);
    return paperRect(preset).adjusted(m, m, -m, -m);
}

// The divisor is the scale from CSS pixels to points. A4 with standard margins leaves 523.28 by
// 769.89 pt, so a capture width of 800 gives a page of about 1177 pixels.
double PDFPageLayout::pageHeight(const QRectF &contentRect, double captureWidth) {
    return contentRect.height() / (contentRect.width() / captureWidth);
}

std::vector<PDFSlice> PDFPageLayout::paginate(QList<double> breakpoints, double contentHeight, double pageHeight,
                                            const PDFInnerBreakpoints &inner) {
    const double H = contentHeight;
    // The checks below are written as negations so that NaN, for which every comparison is false,
    // also ends in the single fallback slice.
    const double P = pageHeight;
    // A height that is not finite would never be reached by the loop below.
    if (!(H > 0) || !(P > 0) || !std::isfinite(H))
        return {PDFSlice{0, 1}};
    // The binary search in lastIn needs ascending order.
    const auto sorted = [](QList<double> list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        return list;
    };
    breakpoints = sorted(breakpoints);
    if (!(H > P))
        return {PDFSlice{0, std::max(H, 1.0)}};
    const QList<double> blocks = sorted(inner.blocks);
    const QList<double> any = sorted(inner.blocks + inner.lines);
    // The largest break point in [low, limit], if any.
    const auto lastIn = [](const QList<double> &list, double low, double limit) -> std::optional<double> {
        // The first point beyond the limit, so a break exactly at the limit still counts. Its
        // predecessor is the largest candidate; if that lies below low, all others do too.
        const auto above = std::upper_bound(list.cbegin(), list.cend(), limit);
        if (above != list.cbegin() && *std::prev(above) >= low)
            return *std::prev(above);
        return std::nullopt;
    };

    std::vector<PDFSlice> slices;
    // With P = 1000 and breaks at 300, 700, 900 and 1100, the first page may end between 550 and
    // 1000 and ends at 900. With 300 alone it would leave too much of the page empty, so the inner
    // breaks are tried.
    const double minimumFill = 0.55 * P;
    double start = 0;
    do {
        const double limit = start + P;
        // Stays at the full page height when no list offers a break.
        double cut = limit;
        if (const auto block = lastIn(breakpoints, start + minimumFill, limit))
            cut = *block;
        else if (const auto nested = lastIn(blocks, start + minimumFill, limit))
            cut = *nested;
        else if (const auto line = lastIn(any, start + 1, limit))
            cut = *line;
        // Advances by at least one pixel even for a tiny page height, so the loop ends.
        const double end = std::max(cut, start + 1);
        slices.push_back(PDFSlice{start, end});
        start = end;
    } while (H - start > P);
    // The rest, which fits one page: H = 2100 and P = 1000 without breaks give 0 to 1000, 1000 to
    // 2000 and 2000 to 2100.
    slices.push_back(PDFSlice{start, std::max(H, start + 1)});
    return slices;
}

QColor PDFPageLayout::groundColour(const QString &cssColour) {
    static const QRegularExpression pattern(
        QStringLiteral("^rgba?\\(\\s*([\\d.]+)\\s*,\\s*([\\d.]+)\\s*,\\s*([\\d.]+)\\s*(?:,\\s*([\\d.]+)\\s*)?\\)$"));
    const auto match = pattern.match(cssColour.trimmed());
    if (!match.hasMatch())
        return QColor();
    // A missing alpha means opaque. A partial one is only tested and then dropped: rgba(10, 20,
    // 30, 0.5) gives the solid colour 10, 20, 30.
    const double alpha = match.capturedLength(4) > 0 ? match.captured(4).toDouble() : 1.0;
    if (!(alpha > 0))
        return QColor();
    // Rounds and limits each channel, 127.6 to 128 and 300 to 255.
    const auto channel = [&match](int i) { return std::clamp(int(std::lround(match.captured(i).toDouble())), 0, 255); };
    return QColor(channel(1), channel(2), channel(3));
}

QByteArray PDFPageLayout::composePDF(const QList<QByteArray> &pages, const QRectF &paperRect, const QRectF &contentRect,
                                     const QColor &ground) {
    try {
        return Platform::PdfComposer::compose(pages, paperRect, contentRect, ground);
    } catch (const Platform::PdfCaptureError &error) {
        // Callers get PDFExportError only: every other kind of capture error is reported as
        // invalidPDF.
        if (error.kind() == Platform::PdfCaptureError::Kind::printFailed)
            throw PDFExportError::printFailed();
        throw PDFExportError::invalidPDF();
    }
}
