/*
 * Puts an even margin around a given widget and paints the box behind it; adding the content to
 * the layout makes it a child of the note.
 */
#include "settings/SettingsNote.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/RoundedFill.h"

#include <QPainter>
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
    fillRoundedRect(painter, rect(), 8, CorvaneAppearance::color(CorvaneAppearance::Role::paper));
}
