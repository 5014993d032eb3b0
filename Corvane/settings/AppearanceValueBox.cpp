#include "AppearanceValueBox.h"

#include "CorvaneAppearance.h"

#include <QPainter>
#include <QPainterPath>

AppearanceValueBox::AppearanceValueBox(QWidget *parent) : QWidget(parent) {
    setFixedSize(204, 32);
    setFont(CorvaneAppearance::systemFont(13));
    setAccessibleName(tr("System"));
    CorvaneAppearance::repaintOnChange(this);
}

void AppearanceValueBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(box, CorvaneAppearance::controlBackground());
    painter.setFont(font());
    painter.setPen(CorvaneAppearance::color(CorvaneAppearance::Role::muted));
    painter.drawText(rect().adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tr("System"));
}
