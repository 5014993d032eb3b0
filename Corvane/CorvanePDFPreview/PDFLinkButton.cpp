/*
 * Draws clickable text with no frame or fill. The constructor sets a 13 px font that sizeHint and
 * paintEvent both read back, so the measured width fits the drawn text.
 */
#include "PDFLinkButton.h"

#include "CorvaneAppearance.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

PDFLinkButton::PDFLinkButton(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    QFont f = QApplication::font();
    f.setPixelSize(13);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PDFLinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 4, metrics.height() + 4);
}

void PDFLinkButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(CorvaneAppearance::color(isEnabled() ? CorvaneAppearance::Role::blue : CorvaneAppearance::Role::muted));
    if (isDown())
        painter.setOpacity(0.7);
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(CorvaneAppearance::color(CorvaneAppearance::Role::blue), 1, Qt::DotLine));
        // A 1 px outline reaches one pixel past the rectangle's width and height, so the right and
        // bottom edges are pulled in to stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
