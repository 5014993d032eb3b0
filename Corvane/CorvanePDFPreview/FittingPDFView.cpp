/*
 * Shows one page of a PDF document at a time, scaled and scrolled inside a viewport. Three inputs
 * decide the picture: the current page, the scale and the scroll bar values, which pageRect()
 * combines into the place of the page. Changing page or scale recomputes the scroll ranges and
 * schedules a repaint. Painting runs from paintEvent() through paintPage() to pageImage(), which
 * renders the page or reuses the cached image. Showing, resizing and a posted layout request share
 * layoutPass(), which refits the page if fitting is on.
 */
#include "CorvanePDFPreview/FittingPDFView.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/FocusRing.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Room kept free around the page, as the fit rule counts it: half on each side.
constexpr double kFreeWidth = 48;
constexpr double kFreeHeight = 100;
// Beyond this many device pixels a page is rendered only where it is exposed (a full page at 4×
// and a device pixel ratio of 2 would take 128 MB).
constexpr qint64 kFullRenderLimit = 4096LL * 4096LL;

} // namespace

FittingPDFView::FittingPDFView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("pdfPageView"));
    setAccessibleName(QStringLiteral("PDF page"));
    // paintPage() fills the exposed area itself, so the viewport needs no background of its own.
    viewport()->setAutoFillBackground(false);
    CorvaneAppearance::repaintOnChange(viewport());
}

void FittingPDFView::setDocument(QPdfDocument *document) {
    m_document = document;
    // The cache is keyed by page and size, not by document. Without this reset, page 0 of a new
    // document of equal size would show the old picture.
    m_cache = QImage();
    m_cachePage = -1;
    const int previous = m_page;
    m_page = document && document->pageCount() > 0 ? 0 : -1;
    // A new document brings no resize of its own, so the fit waits for a layout pass we ask for.
    requestLayout();
    updateScrollBars();
    viewport()->update();
    // Replacing one document by another leaves the index at 0, yet the page is a different one, so
    // the signal goes out whenever there is a page. It also goes out when the last page
    // disappears.
    if (m_page != previous || m_page >= 0)
        emit pageChanged();
}

int FittingPDFView::currentPage() const {
    if (!m_document || m_page < 0 || m_page >= m_document->pageCount())
        return -1;
    return m_page;
}

// An index out of range is ignored, which lets the key and wheel handlers pass page + 1 or page -
// 1 unchecked. A page that is turned to starts at its top.
void FittingPDFView::goToPage(int index) {
    if (!m_document || index < 0 || index >= m_document->pageCount() || index == m_page)
        return;
    m_page = index;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged();
}

void FittingPDFView::setScaleFactor(double scale) {
    const double clamped = std::clamp(scale, minimumScale, maximumScale);
    // Compared after clamping, so zooming further at a limit emits nothing.
    if (clamped == m_scale)
        return;
    m_scale = clamped;
    updateScrollBars();
    viewport()->update();
    emit scaleChanged();
}

void FittingPDFView::fitPage() {
    if (!m_document)
        return;
    int page = currentPage();
    if (page < 0)
        page = m_document->pageCount() > 0 ? 0 : -1;
    if (page < 0)
        return;
    // The widget's own size, not the viewport's, so scroll bars cannot make the fit swing.
    const double W = width();
    const double H = height();
    // Below this size no fit is tried. The limits lie above the free room, so both differences in
    // the scale below stay positive.
    if (!(W > 100 && H > 125))
        return;
    const QSizeF box = m_document->pagePointSize(page);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // The tighter direction wins. A 595 x 842 point page in a widget of 848 x 942 gives 800 / 595,
    // about 1.34, and 842 / 842 = 1, so the scale is 1.
    const double scale = std::min((W - kFreeWidth) / box.width(), (H - kFreeHeight) / box.height());
    if (!(scale > 0))
        return;
    // Tiny differences are left alone, so a resize by a pixel or so need not change the scale and
    // render the page again.
    if (std::abs(m_scale - scale) > 0.005)
        setScaleFactor(scale);
}

QSizeF FittingPDFView::scaledPageSize() const {
    const int page = currentPage();
    if (page < 0)
        return {};
    return m_document->pagePointSize(page) * m_scale;
}

// Places the page in viewport coordinates, for each direction separately: centred when it fits
// with its margins, else moved by the scroll bar. A page 500 wide in a port of 800 takes 548 with
// its margins, so left is 126 and the page starts at 150. A page 1000 wide scrolled by 100 starts
// at -100 + 24 = -76.
QRectF FittingPDFView::pageRect() const {
    const QSizeF size = scaledPageSize();
    if (size.isEmpty())
        return {};
    const QSizeF content(size.width() + kFreeWidth, size.height() + kFreeHeight);
    const QSize port = viewport()->size();
    const double left = content.width() <= port.width() ? (port.width() - content.width()) / 2
                                                        : -double(horizontalScrollBar()->value());
    const double top = content.height() <= port.height() ? (port.height() - content.height()) / 2
                                                         : -double(verticalScrollBar()->value());
    return QRectF(QPointF(left + kFreeWidth / 2, top + kFreeHeight / 2), size);
}

void FittingPDFView::updateScrollBars() {
    const QSizeF size = scaledPageSize();
    // Rounded, so a fitted page's fraction of a pixel brings no scroll bar.
    const QSize content = size.isEmpty() ? QSize()
                                         : QSize(qRound(size.width() + kFreeWidth), qRound(size.height() + kFreeHeight));
    // Measured against the room without scroll bars, so bars shown once never keep themselves.
    const QSize room = maximumViewportSize();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool needsH = content.width() > room.width();
    bool needsV = content.height() > room.height();
    // One bar takes room from the other direction and may make the second necessary. With a room
    // of 800 x 600, bars of 16 and content of 900 x 590, the horizontal bar leaves a height of
    // 584, so the vertical one is needed too. The ranges become 116 and 6.
    needsV = needsV || (needsH && content.height() > room.height() - extent);
    needsH = needsH || (needsV && content.width() > room.width() - extent);
    const QSize port(room.width() - (needsV ? extent : 0), room.height() - (needsH ? extent : 0));
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - port.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - port.height()));
    horizontalScrollBar()->setPageStep(port.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setPageStep(port.height());
    verticalScrollBar()->setSingleStep(20);
}

void FittingPDFView::requestLayout() { QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest)); }

void FittingPDFView::layoutPass() {
    if (m_fitsPage)
        fitPage();
    // Needed even after a fit, because fitPage() leaves the bars alone when the scale does not
    // change, while the room for them may have.
    updateScrollBars();
}

bool FittingPDFView::event(QEvent *event) {
    // The base class handles the event first, so the layout pass works on the finished geometry.
    const bool handled = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::LayoutRequest)
        layoutPass();
    return handled;
}

void FittingPDFView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutPass();
}

void FittingPDFView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    layoutPass();
}

// Replaces the base class's handling with a repaint, since pageRect() reads the new bar values
// when it paints.
void FittingPDFView::scrollContentsBy(int, int) { viewport()->update(); }

QImage FittingPDFView::pageImage(const QRectF &target, const QRect &exposed) {
    const qreal ratio = devicePixelRatioF();
    const QSize full = (target.size() * ratio).toSize();
    if (full.isEmpty())
        return {};
    if (qint64(full.width()) * full.height() <= kFullRenderLimit) {
        // A failed render leaves a null image, so the next paint tries again instead of keeping
        // the failure.
        if (m_cachePage != m_page || m_cacheSize != full || m_cache.isNull()) {
            m_cache = m_document->render(m_page, full);
            m_cache.setDevicePixelRatio(ratio);
            m_cachePage = m_page;
            m_cacheSize = full;
            ++m_renderCount;
        }
        return m_cache;
    }
    // Only the exposed part, in the page's device pixels.
    const QRectF visible = QRectF(exposed).intersected(target).translated(-target.topLeft());
    // Rounds outwards to whole pixels, so no gap shows along the edge of the exposed area.
    const QRect clip = QRectF(visible.topLeft() * ratio, visible.size() * ratio).toAlignedRect();
    if (clip.isEmpty())
        return {};
    QPdfDocumentRenderOptions options;
    options.setScaledSize(full);
    options.setScaledClipRect(clip);
    QImage part = m_document->render(m_page, clip.size(), options);
    part.setDevicePixelRatio(ratio);
    // The offset carries the part's position on the page to paintPage(), which divides it by the
    // ratio: 300 device pixels at ratio 2 are 150 units from the page's corner.
    part.setOffset(clip.topLeft());
    return part;
}

void FittingPDFView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    paintPage(painter, event->rect());
    // Painted after the page so that the ring lies on top of it. The focus handlers below repaint
    // the viewport for its sake.
    FocusRing::paintIfShown(painter, QRectF(viewport()->rect()), 0, this);
}

void FittingPDFView::focusInEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void FittingPDFView::focusOutEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void FittingPDFView::paintPage(QPainter &painter, const QRect &exposed) {
    painter.fillRect(exposed, CorvaneAppearance::color(CorvaneAppearance::Role::pdfCanvas));
    const QRectF page = pageRect();
    if (page.isEmpty())
        return;
    // A soft shadow under the page.
    painter.setRenderHint(QPainter::Antialiasing);
    // Four faint layers, each one unit larger and all moved down by 2, overlap most near the page
    // and so fade outwards. The outermost reaches 2 above the page and 6 below it.
    for (int i = 1; i <= 4; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(page.adjusted(-i, -i + 2, i, i + 2), i, i);
        painter.fillPath(shadow, QColor(0, 0, 0, 14));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    // QtPdf renders with a transparent background: the paper is ours to paint.
    painter.fillRect(page, Qt::white);
    const QImage image = pageImage(page, exposed);
    if (image.isNull())
        return;
    const qreal ratio = image.devicePixelRatio();
    const QPointF origin = page.topLeft() + QPointF(image.offset()) / ratio;
    painter.drawImage(origin, image);
}

// Space, Page Down and the up and down arrows scroll while there is room and turn the page at the
// end of the range. Left and Right turn it at once. Going back by key lands at the top of the
// previous page, unlike the wheel.
void FittingPDFView::keyPressEvent(QKeyEvent *event) {
    QScrollBar *bar = verticalScrollBar();
    const int page = currentPage();
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        if (bar->value() < bar->maximum())
            bar->setValue(bar->value() + bar->pageStep());
        else
            goToPage(page + 1);
        return;
    case Qt::Key_PageUp:
        if (bar->value() > bar->minimum())
            bar->setValue(bar->value() - bar->pageStep());
        else
            goToPage(page - 1);
        return;
    case Qt::Key_Down:
        if (bar->value() < bar->maximum())
            bar->setValue(bar->value() + bar->singleStep());
        else
            goToPage(page + 1);
        return;
    case Qt::Key_Up:
        if (bar->value() > bar->minimum())
            bar->setValue(bar->value() - bar->singleStep());
        else
            goToPage(page - 1);
        return;
    case Qt::Key_Right:
        goToPage(page + 1);
        return;
    case Qt::Key_Left:
        goToPage(page - 1);
        return;
    case Qt::Key_Home:
        goToPage(0);
        return;
    case Qt::Key_End:
        if (m_document)
            goToPage(m_document->pageCount() - 1);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void FittingPDFView::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal movement turns no page and is left to the base class.
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch is 120, so a notch up multiplies the scale by 1.1 and two notches down
        // divide it by 1.21. Smaller deltas of fine devices scale in proportion.
        setScaleFactor(m_scale * std::pow(1.1, delta / 120.0));
        event->accept();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    if (delta < 0 && bar->value() >= bar->maximum()) {
        goToPage(currentPage() + 1);
        event->accept();
        return;
    }
    if (delta > 0 && bar->value() <= bar->minimum()) {
        const int before = currentPage();
        goToPage(before - 1);
        // Scrolling back continues at the bottom of the previous page. The check keeps the first
        // page at its top, where goToPage() has changed nothing.
        if (currentPage() != before)
            bar->setValue(bar->maximum());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
