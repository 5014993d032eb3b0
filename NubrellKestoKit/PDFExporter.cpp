/*
 * Works out the page geometry of a PDF export and cuts a long document into page-sized slices.
 * Paper size and margin give the content rectangle in points, its proportions and the capture
 * width give the page height in CSS pixels, and paginate() cuts in those pixels.
 */
#include "PDFExporter.h"

#include "PDFRenderSession.h"

#include <algorithm>
#include <cmath>

PDFExporter::PDFExporter()
    : m_format(QStringLiteral("kesto.export.pdf"), QStringLiteral("PDF Document"), QStringLiteral("pdf"),
               QStringLiteral("application/pdf")) {}

double PDFExporter::margin(PDFExportPreset::Margins margins) {
    return margins == PDFExportPreset::Margins::standard ? 36.0 : 18.0;
}

QRectF PDFExporter::paperRect(const PDFExportPreset &preset) {
    return QRectF(QPointF(0, 0), PDFRenderSession::paperSize(preset.paper));
}

QRectF PDFExporter::contentRect(const PDFExportPreset &preset) {
    const double m = margin(preset.margins);
    return paperRect(preset).adjusted(m, m, -m, -m);
}

double PDFExporter::pageHeight(const QRectF &contentRect, double captureWidth) {
    // A 523 by 770 rectangle with a captureWidth of 1046 has the scale 0.5, so one page holds 1540
    // CSS pixels.
    return contentRect.height() / (contentRect.width() / captureWidth);
}

std::optional<QUrl> PDFExporter::baseURL(const std::optional<QUrl> &sourceURL) {
    if (!sourceURL)
        return std::nullopt;
    // The trailing slash goes first, so that "/a/b/" becomes "/a/b" and then "/a/", the same as
    // for a file.
    return sourceURL->adjusted(QUrl::StripTrailingSlash).adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery |
                                                                  QUrl::RemoveFragment);
}

std::vector<PDFSlice> PDFExporter::paginate(QList<double> breakpoints, double contentHeight, double pageHeight) {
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
        // With start 0 and P 1000, a break point at 900 is taken because it reaches 550; if the
        // only one is at 400, the cut stays at 1000.
        if (above != breakpoints.cbegin() && *std::prev(above) >= start + minimumFill)
            cut = *std::prev(above);
        // Each slice advances by at least 1, however small the page is.
        const double end = std::max(cut, start + 1);
        slices.push_back(PDFSlice{start, end});
        start = end;
    } while (H - start > P);
    slices.push_back(PDFSlice{start, std::max(H, start + 1)});
    return slices;
}
