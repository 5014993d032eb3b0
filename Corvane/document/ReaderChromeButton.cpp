/*
 * Sizes and paints an icon with an optional text, centred together as one group. sizeHint() and
 * paintEvent() both measure the text with labelFont(), so the space asked for matches what is
 * drawn. Colours are looked up from their roles at each paint, so a repaint is enough to follow a
 * change of appearance.
 */
#include "document/ReaderChromeButton.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"
#include "appearance/SystemImage.h"

#include <QPainter>

namespace {
constexpr int kIcon = 16;
constexpr int kGap = 6;
} // namespace

ReaderChromeButton::ReaderChromeButton(QString image, const QString &text, Style style, CorvaneAppearance::Role foreground,
                                       QSize minimum, QWidget *parent)
    : QAbstractButton(parent), m_image(std::move(image)), m_style(style), m_foreground(foreground), m_minimum(minimum) {
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    KeyboardActivation::install(this);
    // An icon-only button gets no name here, so its creator has to set one for screen readers.
    if (!text.isEmpty())
        setAccessibleName(text);
}

QFont ReaderChromeButton::labelFont() const {
    return m_style == Style::filled ? DocumentLook::systemFont(13, QFont::DemiBold) : QApplication::font();
}

QSize ReaderChromeButton::sizeHint() const {
    int width = kIcon;
    if (!text().isEmpty())
        width += kGap + QFontMetrics(labelFont()).horizontalAdvance(text());
    // The filled style ignores the minimum size. A text 60 px wide gives 16 + 6 + 60 + 32 = 114,
    // which leaves 16 px on either side of the centred group.
    if (m_style == Style::filled)
        return {width + 32, 36};
    return {std::max(width, m_minimum.width()), std::max(kIcon, m_minimum.height())};
}

void ReaderChromeButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor foreground = CorvaneAppearance::color(m_foreground);
    if (m_style == Style::filled) {
        QColor ground = CorvaneAppearance::color(CorvaneAppearance::Role::blue);
        ground.setAlphaF(isDown() ? 0.83 : 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        // The foreground given to the constructor counts only for the plain style.
        foreground = CorvaneAppearance::color(CorvaneAppearance::Role::accentText);
    } else if (isDown()) {
        foreground.setAlphaF(0.6);
    }
    const QFont font = labelFont();
    // The gap is counted only with a text, so a lone icon sits exactly in the middle.
    const int textWidth = text().isEmpty() ? 0 : kGap + QFontMetrics(font).horizontalAdvance(text());
    const qreal left = (width() - kIcon - textWidth) / 2.0;
    SystemImage::paint(painter, m_image, QRectF(left, (height() - kIcon) / 2.0, kIcon, kIcon), foreground);
    if (!text().isEmpty()) {
        painter.setFont(font);
        painter.setPen(foreground);
        painter.drawText(QRectF(left + kIcon + kGap, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    FocusRing::paintIfShown(painter, QRectF(rect()), 6, this);
}
