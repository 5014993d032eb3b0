#pragma once

#include <QObject>

class QAbstractButton;

// Enter and Return press a button we paint, as Space does (QAbstractButton knows only Space).
class KeyboardActivation : public QObject {
    Q_OBJECT
public:
    static void install(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
