/*
 * Fixes its thickness at one pixel, leaves its length to the layout and looks up its colour at
 * each paint.
 */
#include "PDFRule.h"

#include "CorvaneAppearance.h"

#include <QPainter>

PDFRule::PDFRule(Qt::Orientation orientation, QWidget *parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void PDFRule::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), CorvaneAppearance::color(CorvaneAppearance::Role::line));
}
