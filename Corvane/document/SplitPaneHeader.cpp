/*
 * Paints a titled strip with a one-pixel line along its bottom, and shows or hides it by switching
 * the fixed height instead of the widget's visibility. It starts at height 0, so nothing appears
 * until setShown(true).
 */
#include "document/SplitPaneHeader.h"

#include <QPainter>

SplitPaneHeader::SplitPaneHeader(QString title, CorvaneAppearance::Role background, int leading, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_background(background), m_leading(leading) {
    setFixedHeight(0);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void SplitPaneHeader::setShown(bool shown) { setFixedHeight(shown ? splitHeight : 0); }

void SplitPaneHeader::paintEvent(QPaintEvent *) {
    // At height 0 the title's rectangle would have a negative height and the bottom line would sit
    // at y = -1.
    if (height() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), CorvaneAppearance::color(m_background));
    QFont font = CorvaneAppearance::monoFont(11);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    painter.setFont(font);
    painter.setPen(CorvaneAppearance::color(CorvaneAppearance::Role::muted));
    // The title's top-left corner sits at (leading, 22).
    painter.drawText(QRectF(m_leading, 22, width() - m_leading, height() - 22), Qt::AlignLeft | Qt::AlignTop, m_title);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), CorvaneAppearance::color(CorvaneAppearance::Role::line));
}
