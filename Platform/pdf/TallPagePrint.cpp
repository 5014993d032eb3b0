#include "TallPagePrint.h"

#include "PdfCaptureError.h"
#include "PageDom.h"
#include "PdfOffscreenView.h"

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

// Swaps print and screen in every media list of the page's style sheets; shared by both scripts.
const char kSwapMediaScript[] = R"JS(
function __corvaneSwapMedia() {
  var swapText = function (text) {
    return text.replace(/\b(print|screen)\b/gi, function (m) {
      return m.toLowerCase() === 'print' ? 'screen' : 'print';
    });
  };
  var swapList = function (list) {
    if (list && list.mediaText) list.mediaText = swapText(list.mediaText);
  };
  var swapSheet = function (sheet) {
    swapList(sheet.media);
    var rules;
    try { rules = sheet.cssRules; } catch (e) { return; }
    swapRules(rules);
  };
  var swapRules = function (rules) {
    if (!rules) return;
    for (var i = 0; i < rules.length; ++i) {
      var rule = rules[i];
      if (rule.media) swapList(rule.media);
      if (rule.styleSheet) swapSheet(rule.styleSheet);
      if (rule.cssRules) swapRules(rule.cssRules);
    }
  };
  var sheets = dom.styleSheets();
  for (var i = 0; i < sheets.length; ++i) swapSheet(sheets[i]);
}
)JS";

// Swaps print and screen in every media list of the page's style sheets (the print must show
// the screen's rules, not the print rules), appends the print-only style, and reports the
// layout width it pinned. Run right before printing; kRestoreScript undoes it.
const char kPrepareScript[] = R"JS(
(function (shift, strip) {
  var state = dom.own('__corvaneTallPrint') || (window.__corvaneTallPrint = { swapped: false });
  var de = dom.root();
  var own = dom.byId('corvane-tall-print');
  if (own) own.remove();
  var width = de.clientWidth;
  var marginTop = parseFloat(getComputedStyle(de).marginTop) || 0;
  if (!state.swapped) {
    __corvaneSwapMedia();
    state.swapped = true;
  }
  var css = '@page{size:auto!important;margin:0!important}' +
            '@media print{html{width:' + width + 'px!important}}';
  if (strip) {
    css += '@media print{html{margin-top:' + (marginTop - shift) + 'px!important}' +
           '*,*::before,*::after{orphans:1!important;widows:1!important;' +
           'break-before:auto!important;break-after:auto!important;break-inside:auto!important}}';
  }
  var style = dom.create('style');
  style.id = 'corvane-tall-print';
  style.textContent = css;
  (dom.head() || de).appendChild(style);
  return JSON.stringify({ width: width });
})(%1, %2)
)JS";

const char kRestoreScript[] = R"JS(
(function () {
  var own = dom.byId('corvane-tall-print');
  if (own) own.remove();
  var state = dom.own('__corvaneTallPrint');
  if (!state || !state.swapped) return true;
  __corvaneSwapMedia();
  state.swapped = false;
  return true;
})()
)JS";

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

    const QString restoreScript = PageDom::prelude() + QString::fromLatin1(kSwapMediaScript) + QString::fromLatin1(kRestoreScript);
    if (singleHeight <= maxHeight) {
        const QString prepare = PageDom::prelude() + QString::fromLatin1(kSwapMediaScript) + QString::fromLatin1(kPrepareScript).arg(0).arg(QStringLiteral("false"));
        const QPageLayout layout = pageLayout(pageWidth, singleHeight);
        co_await view->evaluate(prepare);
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
        const QString prepare = PageDom::prelude() + QString::fromLatin1(kSwapMediaScript) + QString::fromLatin1(kPrepareScript).arg(top, 0, 'f', 4).arg(QStringLiteral("true"));
        const QPageLayout layout = pageLayout(pageWidth, height);
        QPageRanges firstPage;
        firstPage.addPage(1);
        co_await view->evaluate(prepare);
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
