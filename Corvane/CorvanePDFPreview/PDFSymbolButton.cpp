/*
 * Shows either a centred symbol or its text, decided by whether the symbol is empty. The
 * constructor settles the size once, and both the fixed size and the size hint come from it.
 */
#include "CorvanePDFPreview/PDFSymbolButton.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/SystemImage.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

PDFSymbolButton::PDFSymbolButton(QString symbol, const QString &text, QSize size, QWidget *parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_size(size) {
    setText(text);
    const QFont f = CorvaneAppearance::systemFont(13, QFont::Medium);
    setFont(f);
    // A text may need more than the asked width, so it gets its own width plus 8 px: 40 px of text
    // in a 28 px button makes it 48 wide. Symbols keep the size given.
    if (m_symbol.isEmpty())
        m_size.setWidth(std::max(size.width(), QFontMetrics(f).horizontalAdvance(text) + 8));
    setFixedSize(m_size);
    // Reached by Tab only; a click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    KeyboardActivation::install(this);
    setCursor(Qt::PointingHandCursor);
}

void PDFSymbolButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QColor colour = CorvaneAppearance::color(isEnabled() ? CorvaneAppearance::Role::ink : CorvaneAppearance::Role::muted);
    painter.setOpacity(isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.6);
    if (m_symbol.isEmpty()) {
        painter.setPen(colour);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else {
        // The 14 px glyph is moved so that the centres meet: in a 28 px square it starts at 7, 7.
        const QRectF glyph(QPointF(0, 0), QSizeF(14, 14));
        SystemImage::paint(painter, m_symbol, glyph.translated(QRectF(rect()).center() - glyph.center()), colour);
    }
    FocusRing::paintIfShown(painter, QRectF(rect()), 4, this);
}
