/*
 * Asks for a search text with a QMessageBox that has a line edit placed in its grid, and blocks in
 * a nested event loop until the box is closed. The box is on the stack and owns the field, so the
 * text is copied out before ask() returns.
 */
#include "FindPrompt.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace Platform {

namespace {

class MessageBoxFindPrompt final : public FindPrompt {
public:
    std::optional<QString> ask(QWidget *window, const Request &request) override {
        QMessageBox box(window);
        // Window modality needs a window to block, so a null window falls back to blocking the
        // application.
        box.setWindowModality(request.onWindow && window ? Qt::WindowModal : Qt::ApplicationModal);
        box.setText(request.message);
        box.setInformativeText(request.informativeText);
        QPushButton *find = box.addButton(QMessageBox::tr("Find"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::tr("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(find);
        auto *field = new QLineEdit(&box);
        field->setObjectName(QStringLiteral("findField"));
        field->setAccessibleName(request.message);
        field->setPlaceholderText(request.placeholder);
        field->setFixedSize(request.fieldSize);
        // The field goes below the texts, above the buttons.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(field, grid->rowCount() - 1, 1, 1, grid->columnCount() - 1);
        field->setFocus();
        box.exec();
        // Closing the box without Find counts as a cancel. Find with an empty field returns an
        // empty string, which callers can tell from nullopt.
        if (box.clickedButton() != find)
            return std::nullopt;
        return field->text();
    }
};

} // namespace

std::shared_ptr<FindPrompt> FindPrompt::standard() {
    static const std::shared_ptr<FindPrompt> prompt = std::make_shared<MessageBoxFindPrompt>();
    return prompt;
}

} // namespace Platform
