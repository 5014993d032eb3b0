/*
 * Draws a button as bare text, in its role's colour when enabled and the muted one when not, faded
 * while pressed. The constructor makes it reachable by keyboard and lets Enter and Return press
 * it; paintEvent adds the focus ring over the text.
 */
#include "appearance/TextButton.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"

#include <QPainter>

TextButton::TextButton(const QString &text, const QFont &font, CorvaneAppearance::Role role, QWidget *parent)
    : QAbstractButton(parent), m_role(role) {
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    KeyboardActivation::install(this);
    // Fixed both ways, so a layout keeps the button at its hint and the clickable area stays close
    // to the text.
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
    FocusRing::paintIfShown(painter, QRectF(rect()), 4, this);
}
