#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QImage>
#include <QWidget>

class QPainter;

// The welcome window's illustration: a Finder window listing "Samples" with "Release notes.md"
// selected, its Quick Look preview drawn over the Finder window's right part, and the Space key.
// Drawn on a 700 × 628 canvas, scaled down as a whole (never up) to the width, anchored at the top
// left; the widget is always 628 high. One accessible element with a label, no children.
class DemoPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int canvasWidth = 700;
    static constexpr int canvasHeight = 628;

    explicit DemoPanel(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(canvasWidth, canvasHeight); }
    // The scale the drawing is shown at for a width.
    static qreal scaleFor(int width);
    // Draws the canvas in its own coordinates, in the colours of an appearance.
    static void paintCanvas(QPainter &painter, CorvaneAppearance::Appearance appearance);
    // The drawing at a size and appearance, for tests and looking at.
    static QImage render(QSize size, CorvaneAppearance::Appearance appearance);

protected:
    void paintEvent(QPaintEvent *event) override;
};
