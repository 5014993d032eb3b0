/*
 * Sizes and paints a labelled switch from one set of pill dimensions, while the base button keeps
 * the checked state that the painting reads.
 */
#include "settings/SwitchToggle.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"

#include "appearance/CorvaneAppearance.h"

#include <QPainter>
#include <QPainterPath>

using Role = CorvaneAppearance::Role;

namespace {
constexpr int pillWidth = 38;
constexpr int pillHeight = 22;
} // namespace

SwitchToggle::SwitchToggle(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setFont(CorvaneAppearance::systemFont(15));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    KeyboardActivation::install(this);
    CorvaneAppearance::repaintOnChange(this);
}

// The 16 is the least gap between label and pill. A label 200 wide and 18 high gives 200 + 16 + 38
// = 254 by max(18, 22) + 2 = 24.
QSize SwitchToggle::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 16 + pillWidth, std::max(metrics.height(), pillHeight) + 2);
}

// The whole row takes a click, including the empty stretch between label and pill.
bool SwitchToggle::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void SwitchToggle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : 0.5);
    painter.setFont(font());
    painter.setPen(CorvaneAppearance::color(Role::ink));
    painter.drawText(rect().adjusted(0, 0, -(pillWidth + 16), 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    // In a widget 300 by 24 the pill runs from x 261 to 299 and starts at y 1.
    const QRectF pill(width() - pillWidth - 1, (height() - pillHeight) / 2.0, pillWidth, pillHeight);
    QPainterPath track;
    track.addRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
    painter.fillPath(track, CorvaneAppearance::color(isChecked() ? Role::blue : Role::line));
    const qreal knob = pillHeight - 4;
    // The knob is 18 across with 2 around it, so in that pill it starts at 263 when off and at 299
    // - 2 - 18 = 279 when on.
    const qreal knobX = isChecked() ? pill.right() - 2 - knob : pill.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(CorvaneAppearance::color(isChecked() ? Role::accentText : Role::paper));
    painter.drawEllipse(QRectF(knobX, pill.top() + 2, knob, knob));
    FocusRing::paintIfShown(painter, pill.adjusted(-3, -3, 3, 3), pillHeight / 2.0 + 3, this);
}
