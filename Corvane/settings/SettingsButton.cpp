/*
 * Sets up a fixed-size push button and paints fill, label and focus ring itself instead of leaving
 * them to the desktop's style.
 */
#include "settings/SettingsButton.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/RoundedFill.h"

#include <QPainter>

using Role = CorvaneAppearance::Role;

SettingsButton::SettingsButton(const QString &text, bool prominent, QWidget *parent)
    : QPushButton(text, parent), m_prominent(prominent) {
    KeyboardActivation::install(this);
    setFont(CorvaneAppearance::systemFont(14));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    CorvaneAppearance::repaintOnChange(this);
}

// A label 60 wide gives 60 + 2 * 13 = 86 by 34; with the Fixed policy a layout keeps to that size.
QSize SettingsButton::sizeHint() const {
    return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 2 * 13, 34);
}

void SettingsButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The lowered opacity is meant for the fill, so it has to return to 1 before the label and the
    // ring are drawn.
    painter.setOpacity(isDown() ? 0.7 : 1);
    fillRoundedRect(painter, rect(), 7,
                    m_prominent ? CorvaneAppearance::color(Role::blue) : CorvaneAppearance::controlBackground());
    painter.setOpacity(1);
    painter.setFont(font());
    painter.setPen(CorvaneAppearance::color(m_prominent ? Role::accentText : Role::ink));
    painter.drawText(rect(), Qt::AlignCenter, text());
    FocusRing::paintIfShown(painter, QRectF(rect()), 7, this);
}
