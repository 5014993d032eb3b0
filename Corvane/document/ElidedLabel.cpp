/*
 * Paints one line of text, cut in its middle to fit the current width. The text and font setters
 * ask for a new layout as well as a repaint, since both values feed the size hint.
 */
#include "document/ElidedLabel.h"

#include "document/DocumentLook.h"

#include <QPainter>

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setLabelFont(const QFont &font) {
    m_font = font;
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const { return QFontMetrics(m_font).elidedText(m_text, Qt::ElideMiddle, width()); }

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(m_font);
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

// Zero width lets a layout squeeze the label to nothing; the height still fits a line.
QSize ElidedLabel::minimumSizeHint() const { return {0, QFontMetrics(m_font).height()}; }

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(CorvaneAppearance::color(m_role));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
