/*
 * Paints the named image over its fixed square and looks the colour up at that moment, so a
 * repaint is enough to follow a change of appearance. Mouse events pass through to the widget
 * beneath.
 */
#include "OfficialWorkspaceUI/WorkspaceSymbol.h"

#include "appearance/SystemImage.h"

#include <QPainter>

WorkspaceSymbol::WorkspaceSymbol(const QString &systemName, CorvaneAppearance::Role role, int side, QWidget *parent)
    : QWidget(parent), m_name(systemName), m_role(role) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    CorvaneAppearance::repaintOnChange(this);
}

void WorkspaceSymbol::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SystemImage::paint(painter, m_name, QRectF(rect()), CorvaneAppearance::color(m_role));
}
