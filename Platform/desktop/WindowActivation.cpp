#include "desktop/WindowActivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace Platform {

namespace {
const char *const pendingProperty = "corvaneActivationPending";
// Only the window brought forward last asks again: an earlier one whose native window is made
// anew later (files handed over open one per turn) must not take the focus from it.
QPointer<QWidget> latest;

// The modal window that keeps input from this one, if any.
QWidget *modalBlocking(QWidget *window) {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == window)
        return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal)
        return modal;
    const QWidget *parent = modal->parentWidget();
    return parent && parent->window() == window ? modal : nullptr;
}

void activate(QWidget *window) {
    window->raise();
    // An alert that keeps input from the window stays in front of it with the focus. Raised
    // alone, the window would hide it; activated, it would only pass the focus back to the
    // alert, and keys pressed meanwhile would be lost.
    if (QWidget *modal = modalBlocking(window)) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    window->activateWindow();
}
} // namespace

void WindowActivation::bringForward(QWidget *window) {
    static WindowActivation *watcher = new WindowActivation;
    if (!window)
        return;
    latest = window;
    window->show();
    activate(window);
    if (!window->property(pendingProperty).toBool()) {
        window->setProperty(pendingProperty, true);
        window->installEventFilter(watcher);
    }
}

bool WindowActivation::eventFilter(QObject *watched, QEvent *event) {
    auto *window = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::WinIdChange:
        // The old native window had the focus; the new one asks once it is shown.
        QTimer::singleShot(0, window, [window] {
            if (window->isVisible() && window == latest)
                activate(window);
        });
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        window->removeEventFilter(this);
        window->setProperty(pendingProperty, false);
        break;
    default:
        break;
    }
    return false;
}

} // namespace Platform
