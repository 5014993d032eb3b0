/*
 * Shows an alert without blocking and hands the answer to a completion function later. A request
 * with a text field becomes a dialog built by makePrompt(), any other a QMessageBox; from there
 * both share one path for plain text, modality, naming and the answer. Buttons are known by their
 * index in the request throughout, so the list of made buttons must keep that order. The dialog
 * deletes itself on closing, so what the answer needs is held by the handler of its finished
 * signal.
 */
#include "desktop/Alerts.h"

#include "desktop/PlainText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Platform {

namespace {
// Warning is also the result for a value outside the enum, which is why it is returned after the
// switch.
QMessageBox::Icon iconFor(AlertRequest::Style style) {
    switch (style) {
    case AlertRequest::Style::informational:
        return QMessageBox::Information;
    case AlertRequest::Style::critical:
        return QMessageBox::Critical;
    case AlertRequest::Style::warning:
        break;
    }
    return QMessageBox::Warning;
}

QMessageBox::ButtonRole roleFor(AlertButton::Role role) {
    switch (role) {
    case AlertButton::Role::destructive:
        return QMessageBox::DestructiveRole;
    case AlertButton::Role::reject:
        return QMessageBox::RejectRole;
    case AlertButton::Role::accept:
        break;
    }
    return QMessageBox::AcceptRole;
}

QList<AlertButton> buttonsOf(const AlertRequest &request) {
    // The result is never empty, which present() relies on when it takes the first button as the
    // default.
    if (!request.buttons.isEmpty())
        return request.buttons;
    return {{QCoreApplication::translate("Alerts", "OK"), AlertButton::Role::reject}};
}

// The index that Escape or closing the window stands for: the reject button, else the lone one.
int escapeIndex(const QList<AlertButton> &buttons) {
    // The first reject button wins: accept, reject gives 1. Two accept buttons give -1, meaning
    // that none stands for Escape.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (buttons[i].role == AlertButton::Role::reject)
            return int(i);
    return buttons.size() == 1 ? 0 : -1;
}

// A message box with a text field: QMessageBox has no place for one, so a dialog of our own with
// the same parts (message, informative text, field, buttons).
QDialog *makePrompt(QWidget *window, const AlertRequest &request, const QList<AlertButton> &buttons,
                    QList<QAbstractButton *> &made, QLineEdit *&field) {
    // All widgets below are children of the dialog and are freed with it.
    auto *dialog = new QDialog(window);
    auto *layout = new QVBoxLayout(dialog);
    auto *message = new QLabel(request.messageText, dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setObjectName(QStringLiteral("alertMessage"));
    layout->addWidget(message);
    if (!request.informativeText.isEmpty()) {
        auto *informative = new QLabel(request.informativeText, dialog);
        informative->setObjectName(QStringLiteral("alertInformativeText"));
        informative->setWordWrap(true);
        layout->addWidget(informative);
    }
    // Handed back through the reference, so that present() can focus the field and read its text
    // at the end.
    field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("alertField"));
    // The field has no label tied to it, so assistive tools are given the message as its name.
    field->setAccessibleName(request.messageText);
    field->setPlaceholderText(request.textField->placeholder);
    // An invalid size leaves the field's size to the layout.
    if (request.textField->size.isValid())
        field->setFixedSize(request.textField->size);
    layout->addWidget(field);
    auto *box = new QDialogButtonBox(dialog);
    for (const AlertButton &b : buttons) {
        // The same mapping as roleFor(), in the button box's own enum.
        const auto role = b.role == AlertButton::Role::reject        ? QDialogButtonBox::RejectRole
                          : b.role == AlertButton::Role::destructive ? QDialogButtonBox::DestructiveRole
                                                                     : QDialogButtonBox::AcceptRole;
        // The box may arrange its buttons by role and platform; this list keeps the request's
        // order.
        made.append(box->addButton(b.text, role));
    }
    layout->addWidget(box);
    dialog->setWindowTitle(request.messageText);
    return dialog;
}
} // namespace

void Alerts::present(QWidget *parent, const AlertRequest &request, std::function<void(AlertResponse)> completion) {
    // A child widget stands for its top-level window; without a parent the alert belongs to no
    // window.
    QWidget *window = parent ? parent->window() : nullptr;
    const QList<AlertButton> buttons = buttonsOf(request);
    QList<QAbstractButton *> made;
    QLineEdit *field = nullptr;
    QDialog *dialog = nullptr;
    QMessageBox *box = nullptr;
    if (request.textField) {
        dialog = makePrompt(window, request, buttons, made, field);
    } else {
        box = new QMessageBox(window);
        box->setIcon(iconFor(request.style));
        box->setText(request.messageText);
        box->setInformativeText(request.informativeText);
        // Without a title of its own the box takes the application's name, like the welcome window.
        box->setWindowTitle(request.messageText);
        if (request.selectableInformativeText)
            box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        for (const AlertButton &b : buttons)
            made.append(box->addButton(b.text, roleFor(b.role)));
        // With -1 the message box keeps its own rule for finding an escape button.
        if (const int escape = escapeIndex(buttons); escape >= 0)
            box->setEscapeButton(made[escape]);
        box->setDefaultButton(qobject_cast<QPushButton *>(made.constFirst()));
        dialog = box;
    }
    // Names, paths and error descriptions come from outside: every text of the alert is plain.
    if (box)
        box->setTextFormat(Qt::PlainText);
    PlainText::enforce(dialog);
    dialog->setObjectName(QStringLiteral("alert"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), because a change of modality has no effect on a visible window. A sheet
    // blocks only its own window and so needs one; without it the alert blocks the whole
    // application.
    dialog->setWindowModality(window && request.modality == AlertRequest::Modality::sheet ? Qt::WindowModal
                                                                                         : Qt::ApplicationModal);
    for (qsizetype i = 0; i < made.size(); ++i)
        made[i]->setObjectName(QStringLiteral("alertButton%1").arg(i));

    // One answer however the alert ends: a button, Escape, or its window closed.
    auto chosen = std::make_shared<int>(escapeIndex(buttons));
    if (!box) {
        // Only the prompt needs this: QMessageBox closes itself on a click and remembers the
        // button.
        for (qsizetype i = 0; i < made.size(); ++i)
            QObject::connect(made[i], &QAbstractButton::clicked, dialog, [dialog, chosen, i] {
                *chosen = int(i);
                dialog->done(int(i));
            });
    }
    // Null for a message box, whose answer then carries an empty text.
    QPointer<QLineEdit> fieldGuard(field);
    QObject::connect(dialog, &QDialog::finished, dialog, [box, made, chosen, fieldGuard, completion] {
        // When no button of ours was clicked, the index chosen at the start stays.
        if (box && made.contains(box->clickedButton()))
            *chosen = int(made.indexOf(box->clickedButton()));
        if (completion)
            completion({std::max(*chosen, 0), fieldGuard ? fieldGuard->text() : QString()});
    });
    // show(), not open(): open() makes every dialog window-modal.
    dialog->show();
    // Lets the user type at once, without clicking into the field.
    if (field)
        field->setFocus();
}

std::shared_ptr<Alerts> Alerts::standard() {
    // Made on the first call and shared by all later callers.
    static const std::shared_ptr<Alerts> alerts = std::make_shared<Alerts>();
    return alerts;
}

} // namespace Platform
