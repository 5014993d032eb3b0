#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The keyboard-focus indicator of the controls we paint: a 2 px ring in the platform's focus
// colour (the palette's highlight), shown while the control holds focus reached by the keyboard.
class FocusRing {
public:
    static bool shows(const QWidget *widget);
    // Inside the rectangle, following its corner radius.
    static void paint(QPainter &painter, const QRectF &rect, qreal radius, const QWidget *widget);
    // Both together: paints when shows().
    static void paintIfShown(QPainter &painter, const QRectF &rect, qreal radius, const QWidget *widget);
};
