/*
 * Lays its controls out in a row and paints the shared background behind them; as children, they
 * are painted after it.
 */
#include "CorvanePDFPreview/PDFToolbarGroup.h"

#include "appearance/CorvaneAppearance.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

PDFToolbarGroup::PDFToolbarGroup(int spacing, QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(8, 0, 8, 0);
    m_layout->setSpacing(spacing);
    setFixedHeight(32);
    // The width stays at what the layout asks for: two 28 px controls at spacing 4 make 8 + 28 + 4
    // + 28 + 8 = 76.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The layout makes the control a child of this group, which then owns it.
void PDFToolbarGroup::add(QWidget *control) { m_layout->addWidget(control, 0, Qt::AlignVCenter); }

void PDFToolbarGroup::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, CorvaneAppearance::color(CorvaneAppearance::Role::paper));
    painter.setPen(QPen(CorvaneAppearance::color(CorvaneAppearance::Role::line), 1));
    painter.drawPath(shape);
}
