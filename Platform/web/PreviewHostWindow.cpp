/*
 * Hosts a controller's view in a top-level window that stays hidden until the preview is ready.
 * The constructor embeds the view; present then sizes the window and shows it, or emits
 * previewFailed, from the controller's completion.
 */
#include "web/PreviewHostWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace Platform {

PreviewHostWindow::PreviewHostWindow(std::unique_ptr<PreviewingController> controller)
    : QWidget(nullptr, Qt::Window), m_controller(std::move(controller)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *view = m_controller->view();
    layout->addWidget(view);
    setFocusProxy(view);
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Escape)}) {
        auto *shortcut = new QShortcut(key, this);
        // Window-wide, so the keys also work while the focus is inside the view.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

PreviewHostWindow::~PreviewHostWindow() = default;

QSize PreviewHostWindow::fittingSize(const QSize &available) {
    // Integer arithmetic: 1920×1040 gives 900×884, the width capped and the height 85 %.
    return QSize(qMin(900, available.width() * 85 / 100), qMin(1100, available.height() * 85 / 100));
}

void PreviewHostWindow::present(const QUrl &fileUrl) {
    setWindowTitle(fileUrl.fileName());
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the window keeps its default geometry.
    if (screen) {
        const QRect available = screen->availableGeometry();
        QRect frame(QPoint(), fittingSize(available.size()));
        frame.moveCenter(available.center());
        setGeometry(frame);
    }
    // The completion runs after present has returned, when the window may already be deleted.
    QPointer<PreviewHostWindow> self(this);
    m_controller->preparePreviewOfFile(fileUrl, [self](std::optional<QString> error) {
        if (!self)
            return;
        if (error) {
            emit self->previewFailed(*error);
            return;
        }
        self->show();
        self->raise();
        self->activateWindow();
        if (QWidget *view = self->m_controller->view())
            view->setFocus(Qt::ActiveWindowFocusReason);
    });
}

} // namespace Platform
