#include "desktop/WindowActivation.h"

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

void activate(QWidget *window) {
    window->raise();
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
