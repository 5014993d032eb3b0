#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A rounded rectangle filled with a colour, antialiased: the backgrounds of cards, boxes, rows
// and buttons.
void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);
