/*
 * Paints a blue-filled button whose label PDFButtonLabel measures and draws. The caller's height
 * serves both the size hint and the painted box, while the fill's opacity is derived from the
 * widget's state at each paint.
 */
#include "CorvanePDFPreview/PDFPrimaryButton.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"

#include "CorvanePDFPreview/PDFButtonLabel.h"
#include "appearance/CorvaneAppearance.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadding = 18;
constexpr double kRadius = 6;
} // namespace

PDFPrimaryButton::PDFPrimaryButton(const QString &text, QString symbol, int height, QWidget *parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_height(height) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    KeyboardActivation::install(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PDFPrimaryButton::sizeHint() const {
    return QSize(PDFButtonLabel::size(text(), m_symbol).width() + 2 * kPadding, m_height);
}

double PDFPrimaryButton::fillOpacity() const {
    // Disabled is tested first, so it wins over pressed.
    if (!isEnabled())
        return 0.45;
    return isDown() ? 0.8 : 1.0;
}

void PDFPrimaryButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred when the widget is taller than the given height. There is no border to align to
    // pixel centres, so the box needs no half-pixel inset.
    const QRectF box(0, (height() - m_height) / 2.0, width(), m_height);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.setOpacity(fillOpacity());
    painter.fillPath(shape, CorvaneAppearance::color(CorvaneAppearance::Role::blue));
    // Only the fill fades; the label is painted at full opacity even while disabled.
    painter.setOpacity(1.0);
    PDFButtonLabel::paint(painter, box, text(), m_symbol, CorvaneAppearance::color(CorvaneAppearance::Role::accentText));
    FocusRing::paintIfShown(painter, box, kRadius, this);
}
