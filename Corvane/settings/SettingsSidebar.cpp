/*
 * Gives the sidebar its fixed width and its rail background; SettingsWindow adds the layout and
 * the rows.
 */
#include "settings/SettingsSidebar.h"

#include "appearance/CorvaneAppearance.h"

#include <QPainter>

SettingsSidebar::SettingsSidebar(QWidget *parent) : QWidget(parent) {
    setFixedWidth(187);
    CorvaneAppearance::repaintOnChange(this);
}

void SettingsSidebar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), CorvaneAppearance::color(CorvaneAppearance::Role::rail));
}
