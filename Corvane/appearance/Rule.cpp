#include "Rule.h"

#include "CorvaneAppearance.h"

#include <QPainter>

Rule::Rule(QWidget *parent, int leadingInset) : QWidget(parent), m_inset(leadingInset) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    CorvaneAppearance::repaintOnChange(this);
}

void Rule::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(QRect(m_inset, 0, width() - m_inset, 1), CorvaneAppearance::color(CorvaneAppearance::Role::line));
}
