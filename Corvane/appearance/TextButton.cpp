/*
 * Measures and draws a button that consists of its text alone. The fixed size policy makes layouts
 * use sizeHint() as the actual size, and each paint reads the enabled, pressed and focus state
 * afresh.
 */
#include "TextButton.h"

#include <QPainter>

TextButton::TextButton(const QString &text, const QFont &font, CorvaneAppearance::Role role, QWidget *parent)
    : QAbstractButton(parent), m_role(role) {
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    CorvaneAppearance::repaintOnChange(this);
}

QSize TextButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height());
}

void TextButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(CorvaneAppearance::color(isEnabled() ? m_role : CorvaneAppearance::Role::muted));
    painter.setOpacity(isDown() ? 0.6 : 1);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    // The underline shows only when the keyboard last moved the focus, so a mouse click leaves
    // none. Its half-pixel offset centres it on the bottom row.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setOpacity(0.5);
        painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
}
