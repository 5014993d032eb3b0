/*
 * Paints a line in the current line colour, its thickness held by a fixed size and its length left
 * to the layout.
 */
#include "appearance/Rule.h"

#include "appearance/CorvaneAppearance.h"

#include <QPainter>

// The inset is set in the body because a delegating constructor cannot also initialise members.
Rule::Rule(QWidget *parent, int leadingInset) : Rule(Qt::Horizontal, parent) { m_inset = leadingInset; }

Rule::Rule(Qt::Orientation orientation, QWidget *parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    CorvaneAppearance::repaintOnChange(this);
}

void Rule::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Only the left edge moves: a width of 200 with an inset of 16 paints the last 184 pixels.
    painter.fillRect(rect().adjusted(m_inset, 0, 0, 0), CorvaneAppearance::color(CorvaneAppearance::Role::line));
}
