/*
 * Fills a rounded rectangle with smooth edges, then puts the painter's antialiasing hint back as
 * the caller had it.
 */
#include "appearance/RoundedFill.h"

#include <QPainter>
#include <QPainterPath>

void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, color);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}
