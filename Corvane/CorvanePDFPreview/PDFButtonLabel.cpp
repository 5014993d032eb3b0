/*
 * Measures and draws an optional symbol and a text as one centred group. paint() gets the group's
 * width from size(), and both use the same font and symbol constants, so the space a button
 * reserves agrees with what is drawn.
 */
#include "CorvanePDFPreview/PDFButtonLabel.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/SystemImage.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kSymbolSize = 14;
constexpr double kSymbolGap = 6;
} // namespace

QFont PDFButtonLabel::font() {
    return CorvaneAppearance::systemFont(13, QFont::DemiBold);
}

QSize PDFButtonLabel::size(const QString &text, const QString &symbol) {
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text);
    if (!symbol.isEmpty())
        width += kSymbolSize + kSymbolGap;
    // Both sides round up so a fractional text width is not cut: 80.3 px of text with a symbol
    // makes 100.3, reported as 101. The height never drops below the symbol's 14 px.
    return QSize(int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), kSymbolSize))));
}

void PDFButtonLabel::paint(QPainter &painter, const QRectF &rect, const QString &text, const QString &symbol,
                           const QColor &colour) {
    const QSize label = size(text, symbol);
    double x = rect.center().x() - label.width() / 2.0;
    if (!symbol.isEmpty()) {
        const QRectF glyph(x, rect.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize);
        SystemImage::paint(painter, symbol, glyph, colour);
        x += kSymbolSize + kSymbolGap;
    }
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}
