#pragma once

#include <QByteArray>
#include <QObject>

class QWidget;

namespace Platform {

// Brings a top-level window in front with the keyboard focus: shows, raises and activates it.
// A window whose native window is made anew soon after (a web view switching the window to
// OpenGL does so once) asks for the focus again for the new one, until the user acts in it, as
// long as no other window was brought forward since.
class WindowActivation : public QObject {
    Q_OBJECT
public:
    static void bringForward(QWidget *window);
    // A later process handed its launch over (its startup-notification id, or none): the next
    // window brought forward answers that launch, so the desktop lets it take the focus.
    static void handOver(const QByteArray &startupId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace Platform
