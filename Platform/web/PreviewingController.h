#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace Platform {

// What a preview host asks of the controller it shows: its view, then the preview of one file.
class PreviewingController {
public:
    virtual ~PreviewingController() = default;

    // The controller's view, built on the first call.
    virtual QWidget *view() = 0;
    // Prepares the preview of a local file. The completion is called once, after this call has
    // returned, with an error text when the preview cannot be shown.
    virtual void preparePreviewOfFile(const QUrl &fileUrl, std::function<void(std::optional<QString> error)> completion) = 0;
};

} // namespace Platform
