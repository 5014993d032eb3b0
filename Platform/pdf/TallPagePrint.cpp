#include "pdf/TallPagePrint.h"

#include "foundation/EmbeddedText.h"
#include "pdf/PdfCaptureError.h"
#include "pdf/PdfOffscreenView.h"
#include "web/PageDom.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPointer>
#include <QtDebug>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>

namespace Platform {

namespace {

constexpr double kPointsPerPixel = 0.75;
// Room below the measured height, so a document that grows by a line still fits the one page.
constexpr double kBottomSlack = 72;

// The page scripts are resources of this library, pdf/scripts/*.js:
// swap-media.js swaps print and screen in every media list of the page's style sheets (the print
// must show the screen's rules, not the print rules), shared by both others; prepare.js swaps
// them, appends the print-only style and reports the layout width it pinned, run right before
// printing with the shift and whether a strip is printed; restore.js undoes it.
QString script(const char *name) {
    return EmbeddedText::read(QStringLiteral(":/Platform/pdf/scripts/") + QLatin1String(name));
}

const QString &swapMedia() {
    static const QString text = PageDom::prelude() + script("swap-media.js");
    return text;
}

const QString &prepare() {
    static const QString text = script("prepare.js");
    return text;
}

const QString &restore() {
    static const QString text = swapMedia() + script("restore.js");
    return text;
}

QPageLayout pageLayout(double widthPt, double heightPt) {
    return QPageLayout(QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Point, QMarginsF());
}

// Page 1's media box of printed bytes; throws when they are not a PDF with a page.
QSizeF printedPageSize(const QByteArray &pdf) {
    if (pdf.isEmpty())
        throw PdfCaptureError(PdfCaptureError::Kind::printFailed, QStringLiteral("the engine printed nothing"));
    try {
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.processMemoryFile("tall page", pdf.constData(), size_t(pdf.size()));
        const auto pages = QPDFPageDocumentHelper(qpdf).getAllPages();
        if (pages.empty())
            throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf, QStringLiteral("the print has no pages"));
        if (pages.size() > 1)
            qWarning("TallPagePrint: the print has %d pages; the print layout disagrees with the screen",
                     int(pages.size()));
        QPDFPageObjectHelper first = pages.front();
        const QPDFObjectHandle::Rectangle box = first.getMediaBox().getArrayAsRectangle();
        return QSizeF(box.urx - box.llx, box.ury - box.lly);
    } catch (const PdfCaptureError &) {
        throw;
    } catch (const std::exception &error) {
        throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf, QString::fromUtf8(error.what()));
    }
}

} // namespace

// One page stays within float precision of a tenth of a point in Skia's output and far below
// Qt's page sizes in whole micrometres (int), which overflow near 6,000,000 pt.
TallPagePrint::Options::Options() : maxPageHeight(1'000'002), stripOverlap(4000) {}

double TallPagePrint::ceil6(double value) { return std::ceil(value / 6.0 - 1e-9) * 6.0; }

QCoro::Task<PdfTallPage> TallPagePrint::print(PdfOffscreenView &viewRef, double captureWidth, double contentHeight,
                                              Options options) {
    if (!std::isfinite(captureWidth) || !std::isfinite(contentHeight) || captureWidth <= 0 || contentHeight <= 0)
        throw PdfCaptureError(PdfCaptureError::Kind::invalidRange, QStringLiteral("the page has no size"));
    QPointer<PdfOffscreenView> view = &viewRef;
    const double pageWidth = ceil6(captureWidth * kPointsPerPixel);
    const double singleHeight = ceil6(contentHeight * kPointsPerPixel + kBottomSlack);
    const double maxHeight = std::max(6.0, std::floor(options.maxPageHeight / 6.0 + 1e-9) * 6.0);

    PdfTallPage result{captureWidth, contentHeight, {}};
    std::optional<PdfCaptureError> failure;

    const QString restoreScript = restore();
    if (singleHeight <= maxHeight) {
        const QString prepareScript = swapMedia() + prepare().arg(0).arg(QStringLiteral("false"));
        const QPageLayout layout = pageLayout(pageWidth, singleHeight);
        co_await view->evaluate(prepareScript);
        QByteArray pdf;
        if (view)
            pdf = co_await view->printToPdf(layout);
        if (view)
            co_await view->evaluate(restoreScript);
        try {
            const QSizeF size = printedPageSize(pdf);
            if (std::abs(size.width() - pageWidth) > 0.5)
                throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf,
                                      QStringLiteral("the print is %1 pt wide, not %2").arg(size.width()).arg(pageWidth));
            result.strips.push_back(PdfTallPageStrip{std::move(pdf), 0, contentHeight});
        } catch (const PdfCaptureError &error) {
            failure = error;
        }
        if (failure)
            throw *failure;
        co_return result;
    }

    // Strips: each print shows the document from the strip's top down, its last `overlap` px
    // left to the next strip.
    const double stripPagePx = maxHeight / kPointsPerPixel;
    const double overlap = std::clamp(options.stripOverlap, 0.0, stripPagePx / 2);
    const double step = stripPagePx - overlap;
    for (double top = 0; top < contentHeight && !failure;) {
        const double remaining = ceil6((contentHeight - top) * kPointsPerPixel + kBottomSlack);
        const bool last = remaining <= maxHeight;
        const double height = last ? remaining : maxHeight;
        if (!view)
            break;
        const QString prepareScript = swapMedia() + prepare().arg(top, 0, 'f', 4).arg(QStringLiteral("true"));
        const QPageLayout layout = pageLayout(pageWidth, height);
        QPageRanges firstPage;
        firstPage.addPage(1);
        co_await view->evaluate(prepareScript);
        QByteArray pdf;
        if (view)
            pdf = co_await view->printToPdf(layout, firstPage);
        try {
            const QSizeF size = printedPageSize(pdf);
            if (std::abs(size.width() - pageWidth) > 0.5 || std::abs(size.height() - height) > 0.5)
                throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf,
                                      QStringLiteral("a strip printed at %1×%2 pt, not %3×%4")
                                          .arg(size.width()).arg(size.height()).arg(pageWidth).arg(height));
            const double bottom = last ? contentHeight : top + step;
            result.strips.push_back(PdfTallPageStrip{std::move(pdf), top, bottom});
            top = bottom;
        } catch (const PdfCaptureError &error) {
            failure = error;
        }
    }
    if (view)
        co_await view->evaluate(restoreScript);
    if (failure)
        throw *failure;
    if (!view)
        throw PdfCaptureError(PdfCaptureError::Kind::printFailed, QStringLiteral("the page went away"));
    co_return result;
}

} // namespace Platform
