/*
 * Paints one line of upper-case text, cut with an ellipsis when too wide, above a rule on the
 * widget's last pixel row.
 */
#include "OfficialWorkspaceUI/WorkspaceCountCaption.h"

#include "appearance/CorvaneAppearance.h"

#include <QFontMetrics>
#include <QPainter>

WorkspaceCountCaption::WorkspaceCountCaption(QWidget *parent) : QWidget(parent) {
    QFont font = CorvaneAppearance::systemFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes after setFont, because sizeHint measures the current font. A font height of 15 gives
    // 27 in all, with the rule on row 26.
    setFixedHeight(sizeHint().height());
    CorvaneAppearance::repaintOnChange(this);
}

void WorkspaceCountCaption::setText(const QString &text) {
    const QString upper = text.toUpper();
    // Compared after upper-casing, so a text that differs only in case causes no repaint.
    if (upper == m_text)
        return;
    m_text = upper;
    setAccessibleName(m_text);
    update();
}

QSize WorkspaceCountCaption::sizeHint() const { return {100, QFontMetrics(font()).height() + 12}; }

void WorkspaceCountCaption::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(CorvaneAppearance::color(CorvaneAppearance::Role::muted));
    const QFontMetrics metrics(font());
    painter.drawText(QRect(0, 0, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_text, Qt::ElideRight, width()));
    painter.fillRect(QRect(0, height() - 1, width(), 1), CorvaneAppearance::color(CorvaneAppearance::Role::line));
}
