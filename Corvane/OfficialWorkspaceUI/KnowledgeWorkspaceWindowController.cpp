/*
 * Makes the workspace window on demand and keeps it for reuse. showWindow first asks for the
 * provider, then either raises the existing window or builds one, restores its frame and starts
 * filtering its events. The filter writes the frame back to the defaults when the window hides,
 * under the same key that showWindow reads.
 */
#include "OfficialWorkspaceUI/KnowledgeWorkspaceWindowController.h"

#include "OfficialWorkspaceUI/KnowledgeWorkspaceView.h"
#include "bootstrap/OptionalFeatureServices.h"
#include "desktop/SystemBeep.h"
#include "desktop/WindowActivation.h"
#include "document/MarkdownPreviewWindowController.h"
#include "foundation/UserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>

KnowledgeWorkspaceWindowController::Environment KnowledgeWorkspaceWindowController::Environment::standard() {
    Environment env;
    env.featureServices = [] { return OptionalFeatureServices::shared(); };
    env.beep = Platform::SystemBeep::standard();
    env.defaults = &Platform::UserDefaults::standard();
    env.openDocument = [](const QUrl &url) { MarkdownPreviewWindowController::shared().open(url, true); };
    env.view = {Platform::FileDialogs::standard(), Platform::Alerts::standard(),
                Platform::RevealInFileManager::standard()};
    return env;
}

KnowledgeWorkspaceWindowController::KnowledgeWorkspaceWindowController(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)) {}

// The window is created without a parent, so nothing else deletes it. If it is already gone the
// guarded pointer is null, and deleting null does nothing.
KnowledgeWorkspaceWindowController::~KnowledgeWorkspaceWindowController() { delete m_window.data(); }

KnowledgeWorkspaceWindowController &KnowledgeWorkspaceWindowController::shared() {
    // Never released: the window and its state live as long as the process.
    static auto *controller = new KnowledgeWorkspaceWindowController(Environment::standard());
    return *controller;
}

void KnowledgeWorkspaceWindowController::showWindow() {
    const std::shared_ptr<OptionalFeatureServices> services =
        m_env.featureServices ? m_env.featureServices() : nullptr;
    // Asked on every call, even when a window exists: without a provider the call beeps and does
    // not raise it. An existing window keeps the provider it was built with.
    if (!services || !services->workspaceProvider()) {
        if (m_env.beep)
            m_env.beep->beep();
        return;
    }
    if (m_window) {
        Platform::WindowActivation::bringForward(m_window);
        return;
    }
    auto *window = new KnowledgeWorkspaceView(services->workspaceProvider(), m_env.openDocument, m_env.view);
    window->setWindowTitle(QCoreApplication::translate("Kesto", "Workspace"));
    // Closing must only hide the window, or m_window would become null and the next call would
    // build a new one without the old state.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The window has no menu bar, so it carries its own copy of the command's key.
    auto *again = new QAction(QCoreApplication::translate("Kesto", "Open Workspace…"), window);
    again->setObjectName(QStringLiteral("workspaceOpenAgainAction"));
    again->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    connect(again, &QAction::triggered, this, &KnowledgeWorkspaceWindowController::showWindow);
    window->addAction(again);
    // Runs before the window is first shown, so the hook has to be set before the first showWindow
    // call.
    if (decorateWindow)
        decorateWindow(window);

    const std::optional<QByteArray> frame = m_env.defaults ? m_env.defaults->dataForKey(frameKey) : std::nullopt;
    // A missing frame and one that restoreGeometry rejects both lead to the initial size, centred
    // on the primary screen. With 1920 x 1040 available from the origin, the 1120 x 720 window
    // lands at (400, 160).
    if (!frame || !window->restoreGeometry(*frame)) {
        window->resize(initialWidth, initialHeight);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect placed(QPoint(), window->size());
            placed.moveCenter(screen->availableGeometry().center());
            window->move(placed.topLeft());
        }
    }
    window->installEventFilter(this);
    m_window = window;
    Platform::WindowActivation::bringForward(window);
}

bool KnowledgeWorkspaceWindowController::eventFilter(QObject *watched, QEvent *event) {
    // Kept when the window hides (closing hides it), as a file write per move would be too many.
    if (watched == m_window && event->type() == QEvent::Hide)
        saveFrame();
    // The event is passed on, not consumed, so the view's own hideEvent still runs after the frame
    // is saved.
    return QObject::eventFilter(watched, event);
}

void KnowledgeWorkspaceWindowController::saveFrame() {
    if (m_env.defaults && m_window)
        m_env.defaults->setValue(frameKey, m_window->saveGeometry());
}
