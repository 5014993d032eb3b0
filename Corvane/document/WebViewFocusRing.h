#pragma once

#include <QPointer>
#include <QWidget>

class QWebEngineView;

// Keyboard focus on a web view. The engine takes it in a widget of its own inside the view, made
// once the page has a renderer (and anew if that one goes), unnamed and drawing no indicator. This
// overlay names that widget after the view, rings the view while it holds focus reached by the
// keyboard, and reports each new one so its owner can place it in the Tab order.
class WebViewFocusRing : public QWidget {
    Q_OBJECT
public:
    explicit WebViewFocusRing(QWebEngineView *view);

    // The widget holding the view's keyboard focus; none until the engine made it.
    QWidget *target() const { return m_target; }

signals:
    void targetChanged(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void adopt();

    QWebEngineView *m_view;
    QPointer<QWidget> m_target;
};
