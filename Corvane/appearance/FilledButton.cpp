/*
 * Paints a button of fixed size: the filled shape, its optional outline, the image and label
 * centred as one group, and the focus ring on top. Layout and colours are worked out anew in each
 * paintEvent(), so a change of appearance needs only the repaint requested in the constructor.
 */
#include "appearance/FilledButton.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"

#include "appearance/SystemImage.h"

#include <QPainter>
#include <QPainterPath>

FilledButton::FilledButton(const QString &text, const QString &systemImage, const Look &look, QSize size,
                           QWidget *parent)
    : QAbstractButton(parent), m_systemImage(systemImage), m_look(look) {
    setText(text);
    setAccessibleName(text);
    setFont(CorvaneAppearance::systemFont(13, QFont::DemiBold));
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    KeyboardActivation::install(this);
    CorvaneAppearance::repaintOnChange(this);
}

void FilledButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel because a stroke straddles its path: at width 100 the path runs from
    // 0.5 to 99.5 and the 1 px line fills whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_look.radius, m_look.radius);
    painter.setOpacity(isDown() ? 0.8 : 1);
    painter.fillPath(shape, CorvaneAppearance::color(m_look.fill));
    if (m_look.stroke) {
        painter.setPen(QPen(CorvaneAppearance::color(*m_look.stroke), 1));
        painter.drawPath(shape);
    }
    // Only the shape fades while pressed; label and image stay opaque.
    painter.setOpacity(1);
    const QColor labelColor = CorvaneAppearance::color(m_look.label);
    const QFontMetricsF metrics(font());
    const qreal imageSide = m_systemImage.isEmpty() ? 0 : std::round(metrics.height() * 0.95);
    const qreal gap = m_systemImage.isEmpty() ? 0 : 7;
    const qreal textWidth = metrics.horizontalAdvance(text());
    // With width 120, image 16, gap 7 and text 60, the group starts at 18.5 and the text at 41.5.
    const qreal left = (width() - imageSide - gap - textWidth) / 2;
    if (!m_systemImage.isEmpty())
        SystemImage::paint(painter, m_systemImage,
                           QRectF(left, (height() - imageSide) / 2, imageSide, imageSide), labelColor);
    painter.setFont(font());
    painter.setPen(labelColor);
    // The 2 extra pixels keep rounding from clipping the last glyph; left alignment keeps them
    // from shifting the label.
    painter.drawText(QRectF(left + imageSide + gap, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    FocusRing::paintIfShown(painter, box, m_look.radius, this);
}
