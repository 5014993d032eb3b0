/*
 * Decides whether a widget should show keyboard focus and draws the ring from that widget's
 * palette, leaving the painter's state as it found it.
 */
#include "appearance/FocusRing.h"

#include <QPainter>
#include <QWidget>

bool FocusRing::shows(const QWidget *widget) {
    // Qt sets this attribute on the window when focus moves by keyboard. A null widget gives false
    // here, while paint() needs a real one.
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusRing::paint(QPainter &painter, const QRectF &rect, qreal radius, const QWidget *widget) {
    painter.save();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A line of the window's ground inside it keeps the ring apart from a fill of the same colour.
    painter.setPen(QPen(widget->palette().color(QPalette::Window), 1));
    // At an inset of 2.5 this 1 px line covers 2 to 3 px from the edge, right inside the ring's 0
    // to 2. Radii shrink with the inset, 6 becoming 3.5 and 5, and stop at 0.
    const qreal gap = std::max<qreal>(0, radius - 2.5);
    painter.drawRoundedRect(rect.adjusted(2.5, 2.5, -2.5, -2.5), gap, gap);
    painter.setPen(QPen(widget->palette().color(QPalette::Highlight), 2));
    const qreal outer = std::max<qreal>(0, radius - 1);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), outer, outer);
    painter.restore();
}

void FocusRing::paintIfShown(QPainter &painter, const QRectF &rect, qreal radius, const QWidget *widget) {
    if (shows(widget))
        paint(painter, rect, radius, widget);
}
