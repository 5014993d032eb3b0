/*
 * Paints a checkable row and presents it to assistive technology as a selectable tab. Constructing
 * the first row installs an accessibility factory, through which Qt obtains a SidebarRowAccessible
 * for a row. That interface keeps no state but reads the button's text and checked state when
 * asked. What a selection leads to is left to whoever connects to toggled.
 */
#include "settings/SidebarRow.h"

#include "appearance/FocusRing.h"
#include "appearance/KeyboardActivation.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/RoundedFill.h"

#include <QAccessibleWidget>
#include <QPainter>

using Role = CorvaneAppearance::Role;

namespace {
// Reports the row's selection as the selected state, as a list item would.
class SidebarRowAccessible final : public QAccessibleWidget {
public:
    explicit SidebarRowAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::PageTab) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // The casts to QAbstractButton in this class rely on the factory creating it for
        // SidebarRow objects alone.
        s.selected = static_cast<QAbstractButton *>(widget())->isChecked();
        return s;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<QAbstractButton *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
    // A screen reader chooses the pane by pressing its row, as a click does.
    QStringList actionNames() const override {
        // Press is listed under the same enabled test that doAction() applies, so a disabled row
        // neither offers nor performs it.
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &actionName) override {
        if (actionName == pressAction() && widget()->isEnabled())
            static_cast<QAbstractButton *>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// Null for other classes lets Qt try its other factories. The string has to match the
// meta-object's class name, so renaming SidebarRow or moving it into a namespace means changing it
// here too.
QAccessibleInterface *sidebarRowFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("SidebarRow") && object && object->isWidgetType())
        return new SidebarRowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

SidebarRow::SidebarRow(const QString &title, QWidget *parent) : QAbstractButton(parent) {
    // The static's initializer runs once, so later rows do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(sidebarRowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setText(title);
    setCheckable(true);
    setFont(CorvaneAppearance::systemFont(14));
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    KeyboardActivation::install(this);
    CorvaneAppearance::repaintOnChange(this);
}

// The 40 is the 20 by which paintEvent() insets the text on either side; the two belong together.
QSize SidebarRow::sizeHint() const { return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 40, 34); }

void SidebarRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
        fillRoundedRect(painter, rect(), 7, CorvaneAppearance::color(Role::soft));
    }
    painter.setFont(font());
    painter.setPen(CorvaneAppearance::color(isChecked() ? Role::blue : Role::ink));
    painter.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    FocusRing::paintIfShown(painter, QRectF(rect()), 7, this);
}
