#pragma once

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace Platform {

// The small "find" dialog of the document panes: a message, an optional informative text, one
// text field, and the buttons "Find" and "Cancel". The standard one is a QMessageBox run with
// exec(); tests hand views a FakeFindPrompt.
class FindPrompt {
public:
    struct Request {
        QString message;
        QString informativeText;
        QSize fieldSize;
        QString placeholder;
        // On its window (window-modal) rather than over the whole application.
        bool onWindow = false;
    };

    virtual ~FindPrompt() = default;
    // The field's text when the user chose Find; absent on Cancel.
    virtual std::optional<QString> ask(QWidget *window, const Request &request) = 0;

    static std::shared_ptr<FindPrompt> standard();
};

} // namespace Platform
