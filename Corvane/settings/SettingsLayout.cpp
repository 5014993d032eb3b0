/*
 * Wraps a vertical box layout with zero spacing, so the gap above an element is just what its
 * add() call asks for.
 */
#include "settings/SettingsLayout.h"

#include <QWidget>

SettingsLayout::SettingsLayout(QWidget *pane) : m_layout(new QVBoxLayout(pane)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

QWidget *SettingsLayout::add(int spaceAbove, QWidget *widget, bool spans) {
    if (spaceAbove > 0)
        m_layout->addSpacing(spaceAbove);
    if (spans)
        m_layout->addWidget(widget);
    else
        m_layout->addWidget(widget, 0, Qt::AlignLeft);
    return widget;
}
