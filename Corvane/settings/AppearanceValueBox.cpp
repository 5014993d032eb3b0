/*
 * Paints a fixed rounded box with the word "System", fetching its colours at each paint so that a
 * repaint picks up a changed appearance.
 */
#include "settings/AppearanceValueBox.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/RoundedFill.h"

#include <QPainter>

AppearanceValueBox::AppearanceValueBox(QWidget *parent) : QWidget(parent) {
    setFixedSize(204, 32);
    setFont(CorvaneAppearance::systemFont(13));
    // The word is painted, not held by a label, so screen readers need it as the name.
    setAccessibleName(tr("System"));
    CorvaneAppearance::repaintOnChange(this);
}

void AppearanceValueBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, rect(), 6, CorvaneAppearance::controlBackground());
    painter.setFont(font());
    painter.setPen(CorvaneAppearance::color(CorvaneAppearance::Role::muted));
    painter.drawText(rect().adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tr("System"));
}
