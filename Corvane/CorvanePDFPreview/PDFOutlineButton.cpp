/*
 * Paints a paper-filled, line-bordered button whose label is measured and drawn by PDFButtonLabel.
 * The constructor sets up text, focus and key handling; after that the widget's enabled and
 * pressed state is read afresh at each paint through the two opacity methods, so no drawing state
 * is stored.
 */
#include "CorvanePDFPreview/PDFOutlineButton.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"

#include "CorvanePDFPreview/PDFButtonLabel.h"
#include "appearance/CorvaneAppearance.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadding = 14;
constexpr int kHeight = 38;
constexpr double kRadius = 6;
} // namespace

PDFOutlineButton::PDFOutlineButton(const QString &text, QString symbol, QWidget *parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    KeyboardActivation::install(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PDFOutlineButton::sizeHint() const {
    // The width follows the label and the height is fixed: a label 80 px wide gives 108 × 38.
    return QSize(PDFButtonLabel::size(text(), m_symbol).width() + 2 * kPadding, kHeight);
}

double PDFOutlineButton::fillOpacity() const { return isDown() ? 0.6 : 1.0; }

double PDFOutlineButton::textOpacity() const { return isEnabled() ? 1.0 : 0.45; }

void PDFOutlineButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box keeps its 38 px and is centred when the widget is taller: at height 50 it starts 6
    // px down. The half-pixel inset puts the 1 px border on pixel centres, so it stays crisp and
    // inside the widget.
    const QRectF box = QRectF(0, (height() - kHeight) / 2.0, width(), kHeight).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.setOpacity(fillOpacity());
    painter.fillPath(shape, CorvaneAppearance::color(CorvaneAppearance::Role::paper));
    // Only the fill fades while pressed, so the opacity goes back to full before the border.
    painter.setOpacity(1.0);
    painter.setPen(QPen(CorvaneAppearance::color(CorvaneAppearance::Role::line), 1));
    painter.drawPath(shape);
    painter.setOpacity(textOpacity());
    PDFButtonLabel::paint(painter, box, text(), m_symbol, CorvaneAppearance::color(CorvaneAppearance::Role::ink));
    FocusRing::paintIfShown(painter, box, kRadius, this);
}
