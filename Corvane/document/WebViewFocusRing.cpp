/*
 * Lays a child widget that ignores the mouse over a web view, keeps it at the view's size and
 * paints a focus ring on it. Events of the view lead to adopt(), which finds the focus proxy and
 * announces a new one; application focus changes lead to a repaint, where the ring is drawn or
 * left out.
 */
#include "document/WebViewFocusRing.h"

#include "appearance/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWebEngineView>

WebViewFocusRing::WebViewFocusRing(QWebEngineView *view) : QWidget(view), m_view(view) {
    setObjectName(QStringLiteral("webViewFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    view->installEventFilter(this);
    // Repaints both when the target gains focus and when it loses it, so that an old ring is
    // wiped.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        if (m_target && (from == m_target || to == m_target))
            update();
    });
    adopt();
}

bool WebViewFocusRing::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_view) {
        if (event->type() == QEvent::Resize)
            setGeometry(m_view->rect());
        // The engine's widget is added, then made the view's focus proxy: look once it settled.
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, &WebViewFocusRing::adopt);
    }
    return QWidget::eventFilter(watched, event);
}

void WebViewFocusRing::adopt() {
    // Drawn over the engine's widget, which is added after this one.
    raise();
    QWidget *proxy = m_view->focusProxy();
    // Children are added for other reasons too, so a known proxy is not announced twice.
    if (!proxy || proxy == m_target)
        return;
    m_target = proxy;
    proxy->setObjectName(m_view->objectName() + QStringLiteral("Page"));
    proxy->setAccessibleName(m_view->accessibleName());
    emit targetChanged(proxy);
}

void WebViewFocusRing::paintEvent(QPaintEvent *) {
    if (!m_target || !FocusRing::shows(m_target))
        return;
    QPainter painter(this);
    FocusRing::paint(painter, QRectF(rect()), 0, m_target);
}
