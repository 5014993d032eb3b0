/*
 * Ties what assistive technology sees below the widget to the widget's visibility. Each question
 * about children first checks isVisible() and, while hidden, gets the answer of a childless
 * widget. The constructor registers the factory through which Qt obtains this interface.
 */
#include "document/ReaderBody.h"

#include <QAccessibleWidget>

namespace {
// Withholds the children while the body is hidden, so the page below reads as out of the tree.
class ReaderBodyAccessible final : public QAccessibleWidget {
public:
    explicit ReaderBodyAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Pane) {}
    int childCount() const override { return widget()->isVisible() ? QAccessibleWidget::childCount() : 0; }
    QAccessibleInterface *child(int index) const override {
        return widget()->isVisible() ? QAccessibleWidget::child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return widget()->isVisible() ? QAccessibleWidget::indexOfChild(child) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        return widget()->isVisible() ? QAccessibleWidget::childAt(x, y) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        return widget()->isVisible() ? QAccessibleWidget::focusChild() : nullptr;
    }
};

QAccessibleInterface *readerBodyFactory(const QString &className, QObject *object) {
    // Null leaves the object to Qt's other factories, so other widgets keep their usual
    // interfaces.
    if (className == QLatin1String("ReaderBody") && object && object->isWidgetType())
        return new ReaderBodyAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

ReaderBody::ReaderBody(QWidget *parent) : QWidget(parent) {
    // A function-local static is initialised once, so further instances do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(readerBodyFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
