#pragma once

#include "web/PreviewingController.h"

#include <QWidget>

#include <memory>

namespace Platform {

// The preview window of CorvaneQL: it owns a previewing controller, shows its view, is titled
// with the file's name, sized to fit the screen (at most 900×1100, at most 85 % of the screen's
// available area), centred, and closes on Space or Escape.
class PreviewHostWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewHostWindow(std::unique_ptr<PreviewingController> controller);
    ~PreviewHostWindow() override;

    PreviewingController *controller() const { return m_controller.get(); }

    // Asks for the preview of the file; the window shows when the controller reports no error,
    // else previewFailed is emitted and the window stays hidden.
    void present(const QUrl &fileUrl);

    // The window size for a screen's available geometry.
    static QSize fittingSize(const QSize &available);

signals:
    void previewFailed(const QString &error);

private:
    std::unique_ptr<PreviewingController> m_controller;
};

} // namespace Platform
