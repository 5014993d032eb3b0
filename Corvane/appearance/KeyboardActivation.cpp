/*
 * Makes a plain Return or Enter press click a button, through one stateless event filter shared by
 * all buttons it is installed on.
 */
#include "appearance/KeyboardActivation.h"

#include <QAbstractButton>
#include <QKeyEvent>

void KeyboardActivation::install(QAbstractButton *button) {
    static KeyboardActivation *filter = new KeyboardActivation;
    button->installEventFilter(filter);
}

bool KeyboardActivation::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the numeric keypad carries KeypadModifier, so that one is ignored; Ctrl+Return
    // passes through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Holds because install() accepts only a QAbstractButton.
    auto *button = static_cast<QAbstractButton *>(watched);
    if (!button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}
