#include "PDFPageLayout.h"

#include "PDFExportError.h"
#include "PdfCaptureError.h"
#include "PdfComposer.h"

#include <algorithm>
#include <cmath>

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

double PDFPageLayout::pageHeight(const QRectF &contentRect, double captureWidth) {
    return contentRect.height() / (contentRect.width() / captureWidth);
}

std::vector<PDFSlice> PDFPageLayout::paginate(QList<double> breakpoints, double contentHeight, double pageHeight) {
    const double H = contentHeight;
    const double P = pageHeight;
    // A height that is not finite would never be reached by the loop below.
    if (!(H > 0) || !(P > 0) || !std::isfinite(H))
        return {PDFSlice{0, 1}};
    std::sort(breakpoints.begin(), breakpoints.end());
    breakpoints.erase(std::unique(breakpoints.begin(), breakpoints.end()), breakpoints.end());
    if (!(H > P))
        return {PDFSlice{0, std::max(H, 1.0)}};

    std::vector<PDFSlice> slices;
    const double minimumFill = 0.55 * P;
    double start = 0;
    do {
        const double limit = start + P;
        double cut = limit;
        // The largest break point not above the limit; taken when it fills enough of the page.
        const auto above = std::upper_bound(breakpoints.cbegin(), breakpoints.cend(), limit);
        if (above != breakpoints.cbegin() && *std::prev(above) >= start + minimumFill)
            cut = *std::prev(above);
        const double end = std::max(cut, start + 1);
        slices.push_back(PDFSlice{start, end});
        start = end;
    } while (H - start > P);
    slices.push_back(PDFSlice{start, std::max(H, start + 1)});
    return slices;
}

QByteArray PDFPageLayout::composePDF(const QList<QByteArray> &pages, const QRectF &paperRect, const QRectF &contentRect) {
    try {
        return Platform::PdfComposer::compose(pages, paperRect, contentRect);
    } catch (const Platform::PdfCaptureError &error) {
        if (error.kind() == Platform::PdfCaptureError::Kind::printFailed)
            throw PDFExportError::printFailed();
        throw PDFExportError::invalidPDF();
    }
}
