/*
 * Draws one checkable segment from two states, checked and pressed, with colours looked up at each
 * paint. The ground goes down first, then the outline, the text and the focus ring, so later parts
 * lie over earlier ones.
 */
#include "document/ReaderModeButton.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"
#include "document/DocumentLook.h"

#include <QPainter>

using Role = CorvaneAppearance::Role;

ReaderModeButton::ReaderModeButton(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setAccessibleName(text);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    KeyboardActivation::install(this);
}

QSize ReaderModeButton::sizeHint() const {
    // Measured in the semibold font even while unselected, so selecting a segment does not change
    // its width.
    const QFontMetrics metrics(DocumentLook::systemFont(13, QFont::DemiBold));
    // A text 30 px wide would give 44 and is raised to 56; one of 60 px gives 74.
    return {std::max(56, metrics.horizontalAdvance(text()) + 14), 27};
}

void ReaderModeButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF box = QRectF(rect());
    if (selected || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CorvaneAppearance::color(Role::paper));
        painter.drawRoundedRect(box, 5, 5);
    }
    if (selected) {
        painter.setPen(QPen(CorvaneAppearance::color(Role::blue), 1));
        painter.setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the line inside the
        // widget and sharp.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    painter.setFont(DocumentLook::systemFont(13, selected ? QFont::DemiBold : QFont::Medium));
    painter.setPen(CorvaneAppearance::color(selected ? Role::ink : Role::muted));
    painter.drawText(box, Qt::AlignCenter, text());
    FocusRing::paintIfShown(painter, box, 5, this);
}
