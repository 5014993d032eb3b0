/*
 * Draws a centred title in the theme's ink colour and presents it to screen readers as a heading
 * named by the label's text. The constructor registers the accessibility factory; paintEvent()
 * takes the place of QLabel's own drawing.
 */
#include "welcome/WelcomeTitleRow.h"

#include "appearance/CorvaneAppearance.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {
class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Heading) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *headingFactory(const QString &className, QObject *object) {
    // Qt also asks for an object's base classes by name, so other names get null and are left to
    // the remaining factories.
    if (className == QLatin1String("WelcomeTitleRow") && object && object->isWidgetType())
        return new HeadingAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

WelcomeTitleRow::WelcomeTitleRow(QWidget *parent) : QLabel(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setTextFormat(Qt::PlainText);
    setFixedHeight(53);
    setFont(CorvaneAppearance::systemFont(13, QFont::DemiBold));
    setAlignment(Qt::AlignCenter);
    CorvaneAppearance::repaintOnChange(this);
}

void WelcomeTitleRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    // Read at each paint, so a repaint is enough to pick up a changed colour.
    painter.setPen(CorvaneAppearance::color(CorvaneAppearance::Role::ink));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
