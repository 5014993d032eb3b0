#include "SettingsNote.h"

#include "CorvaneAppearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SettingsNote::SettingsNote(QWidget *content, QWidget *parent) : QWidget(parent) {
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(18, 18, 18, 18);
    frame->setSpacing(0);
    frame->addWidget(content);
    CorvaneAppearance::repaintOnChange(this);
}

void SettingsNote::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(box, CorvaneAppearance::color(CorvaneAppearance::Role::paper));
}
