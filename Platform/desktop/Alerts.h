#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Platform {

// One button of an alert, in the order shown. The reject button is what Escape chooses.
struct AlertButton {
    enum class Role { accept, destructive, reject };
    QString text;
    Role role = Role::accept;
};

// A text field shown below the informative text (the find prompts).
struct AlertTextField {
    QSize size;
    QString placeholder;
};

struct AlertRequest {
    enum class Style { informational, warning, critical };
    // A sheet is modal to its window only; otherwise the whole application waits.
    enum class Modality { sheet, application };

    QString messageText{};
    QString informativeText{};
    Style style = Style::warning;
    Modality modality = Modality::sheet;
    // Empty gives one "OK" button with the reject role.
    QList<AlertButton> buttons{};
    std::optional<AlertTextField> textField{};
    // The informative text can be selected and copied (an address the user may want).
    bool selectableInformativeText = false;
};

// What the user chose: the index of the button in the request's list (0 for the lone "OK"), and
// the text field's text when the request had one.
struct AlertResponse {
    int button = 0;
    QString fieldText;
};

// Message boxes. The standard one shows a QMessageBox without a nested loop (never exec()) and
// calls the completion once when it is dismissed; tests hand views a FakeAlerts instead.
class Alerts {
public:
    virtual ~Alerts() = default;

    // The alert is parented to the parent's window (sheet modality there); without a parent it
    // is application-modal.
    virtual void present(QWidget *parent, const AlertRequest &request, std::function<void(AlertResponse)> completion);

    static std::shared_ptr<Alerts> standard();
};

} // namespace Platform
