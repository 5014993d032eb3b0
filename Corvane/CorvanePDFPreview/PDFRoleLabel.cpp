/*
 * Draws the text itself rather than through QLabel, using QLabel's font, alignment, wrapping and
 * contents rectangle.
 */
#include "PDFRoleLabel.h"

#include <QFontMetrics>
#include <QPainter>

PDFRoleLabel::PDFRoleLabel(const QString &text, CorvaneAppearance::Role role, int pixelSize, QFont::Weight weight,
                           QWidget *parent)
    : QLabel(text, parent), m_role(role) {
    setFont(CorvaneAppearance::systemFont(pixelSize, weight));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PDFRoleLabel::setRole(CorvaneAppearance::Role role) {
    if (role == m_role)
        return;
    m_role = role;
    // A colour does not affect the size, so a repaint is enough.
    update();
}

void PDFRoleLabel::setMaximumLines(int lines) {
    m_maximumLines = lines;
    // Taken from the present font and margins: 2 lines at a spacing of 16 px without margins give
    // 32 px. Call it again after changing either.
    setMaximumHeight(QFontMetrics(font()).lineSpacing() * lines + contentsMargins().top() + contentsMargins().bottom());
}

void PDFRoleLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(CorvaneAppearance::color(m_role));
    painter.setFont(font());
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(contentsRect(), flags, text());
}
