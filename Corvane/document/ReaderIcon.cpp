/*
 * Strokes one icon into the caller's square by mapping a 24-unit grid onto it and drawing outlines
 * with a single round-capped pen. Nothing is filled, so whatever lies behind the icon stays
 * visible between the strokes.
 */
#include "ReaderIcon.h"

#include <QPainter>
#include <QPainterPath>

void drawReaderIcon(QPainter &painter, ReaderIcon icon, const QRectF &square, const QColor &color) {
    // Paired with the restore at the end, so the caller's transform, pen, brush and hints come
    // back unchanged. A new case must leave through break, not return.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid, as line icons are.
    painter.translate(square.topLeft());
    // The pen scales with the grid: in an 18 px square the factor is 0.75 and the 2-unit stroke
    // becomes 1.5 px.
    painter.scale(square.width() / 24.0, square.height() / 24.0);
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case ReaderIcon::document:
    case ReaderIcon::exportDocument: {
        QPainterPath page;
        page.moveTo(14, 2);
        page.lineTo(6, 2);
        page.quadTo(4, 2, 4, 4);
        page.lineTo(4, 20);
        page.quadTo(4, 22, 6, 22);
        page.lineTo(18, 22);
        page.quadTo(20, 22, 20, 20);
        page.lineTo(20, 8);
        // Closes from (20, 8) back to (14, 2), the slanted edge of the folded corner.
        page.closeSubpath();
        painter.drawPath(page);
        painter.drawPolyline(QPolygonF({QPointF(14, 2), QPointF(14, 8), QPointF(20, 8)}));
        if (icon == ReaderIcon::document) {
            painter.drawLine(QPointF(8, 13), QPointF(16, 13));
            painter.drawLine(QPointF(8, 17), QPointF(16, 17));
        } else {
            painter.drawLine(QPointF(12, 18), QPointF(12, 11));
            painter.drawPolyline(QPolygonF({QPointF(9, 14), QPointF(12, 11), QPointF(15, 14)}));
        }
        break;
    }
    case ReaderIcon::sidebar:
        painter.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        painter.drawLine(QPointF(9, 3), QPointF(9, 21));
        break;
    case ReaderIcon::drive:
        painter.drawRoundedRect(QRectF(2, 12, 20, 8), 2, 2);
        // An almost zero-length line: its round caps make a dot.
        painter.drawLine(QPointF(6, 16), QPointF(6.01, 16));
        painter.drawLine(QPointF(10, 16), QPointF(10.01, 16));
        painter.drawPolyline(QPolygonF({QPointF(2, 12), QPointF(5.5, 5), QPointF(18.5, 5), QPointF(22, 12)}));
        break;
    case ReaderIcon::magnifier:
        painter.drawEllipse(QPointF(11, 11), 7, 7);
        painter.drawLine(QPointF(21, 21), QPointF(16, 16));
        break;
    }
    painter.restore();
}
