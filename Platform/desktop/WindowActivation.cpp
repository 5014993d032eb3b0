#include "desktop/WindowActivation.h"

#include "desktop/StartupNotification.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace Platform {

namespace {
const char *const pendingProperty = "corvaneActivationPending";
// The launch a window answers, kept on it for a native window made anew.
const char *const startupIdProperty = "corvaneStartupId";
// The handed-over launch the next window brought forward answers.
QByteArray pendingStartupId;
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

// Runs once the window's native window is exposed: Qt asks for an unmapped window to be active
// only when the window manager has mapped it.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow *window, std::function<void()> then) : QObject(window), m_then(std::move(then)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Once: a second exposure may come before the deferred delete.
        if (m_then && event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            const std::function<void()> then = std::exchange(m_then, nullptr);
            deleteLater();
            QTimer::singleShot(0, parent(), then);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

void activate(QWidget *window) {
    const QByteArray startupId = window->property(startupIdProperty).toByteArray();
    if (!startupId.isEmpty())
        StartupNotification::mark(window, startupId);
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
    if (startupId.isEmpty() || !window->windowHandle())
        return;
    const QPointer<QWidget> guarded(window);
    const auto claim = [guarded, startupId] {
        if (guarded)
            StartupNotification::claimLaunchTime(guarded, startupId);
    };
    if (window->windowHandle()->isExposed())
        claim();
    else
        new ExposeWatch(window->windowHandle(), claim);
}
} // namespace

void WindowActivation::handOver(const QByteArray &startupId) {
    pendingStartupId = StartupNotification::isValidId(startupId) ? startupId : QByteArray();
}

void WindowActivation::bringForward(QWidget *window) {
    static WindowActivation *watcher = new WindowActivation;
    if (!window)
        return;
    latest = window;
    const QByteArray startupId = std::exchange(pendingStartupId, QByteArray());
    // activate() marks the window with it right after show(): a window manager reads the mark
    // when it gets to map the window, after this request. (Made before show(), the native window
    // would have to be made anew for the web view's OpenGL.)
    if (!startupId.isEmpty())
        window->setProperty(startupIdProperty, startupId);
    window->show();
    activate(window);
    if (!startupId.isEmpty())
        StartupNotification::complete(window, startupId);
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
        window->setProperty(startupIdProperty, QVariant());
        break;
    default:
        break;
    }
    return false;
}

} // namespace Platform
