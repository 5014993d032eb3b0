/*
 * Draws a sidebar row from m_selected, while the button's checked state carries the same fact to
 * accessibility and to listeners of toggled. A click changes the checked state first; the look
 * follows when the owner calls setSelected. Until then the row keeps its old appearance.
 */
#include "OfficialWorkspaceUI/WorkspaceSidebarRow.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"
#include "appearance/RoundedFill.h"
#include "appearance/SystemImage.h"

#include <QAccessible>
#include <QPainter>

WorkspaceSidebarRow::WorkspaceSidebarRow(const QString &title, const QString &systemImage, QWidget *parent)
    : QAbstractButton(parent), m_systemImage(systemImage) {
    setText(title);
    setAccessibleName(title);
    // The accessible "checked" state stands for the selected row (Qt has no "selected" for buttons).
    setCheckable(true);
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    KeyboardActivation::install(this);
    CorvaneAppearance::repaintOnChange(this);
    // A click only selects: a second click on the selected row must not unselect it.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Checking the row again emits toggled(true) from inside this handler, so listeners hear
        // of the selected row once more.
        if (!on && m_selected)
            setChecked(true);
    });
}

void WorkspaceSidebarRow::setSelected(bool selected) {
    // Must be set before setChecked: with m_selected still true, the handler above would undo the
    // unchecking at once.
    m_selected = selected;
    setChecked(selected);
    // After a click the row is already checked and setChecked changes nothing, so the repaint for
    // the new m_selected has to be asked for here.
    update();
}

void WorkspaceSidebarRow::paintEvent(QPaintEvent *) {
    using Role = CorvaneAppearance::Role;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        fillRoundedRect(painter, QRectF(rect()), 6, CorvaneAppearance::color(Role::soft));
        // The bar is centred: in a row 36 high it starts at (36 - 26) / 2 = 5.
        fillRoundedRect(painter, QRectF(0, (height() - 26) / 2.0, 3, 26), 1, CorvaneAppearance::color(Role::blue));
    }
    const QColor color = CorvaneAppearance::color(m_selected ? Role::blue : Role::muted);
    SystemImage::paint(painter, m_systemImage, QRectF(12, (height() - 17) / 2.0, 17, 17), color);
    painter.setFont(CorvaneAppearance::systemFont(13, m_selected ? QFont::DemiBold : QFont::Normal));
    painter.setPen(color);
    // The text starts at 39, after the 12 inset, the 17 image and a gap of 10. The width leaves
    // out 51, which is those 39 and 12 at the right.
    painter.drawText(QRect(12 + 17 + 10, 0, width() - 51, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    FocusRing::paintIfShown(painter, QRectF(rect()), 6, this);
}
