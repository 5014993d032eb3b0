#pragma once

#include "OfficialWorkspaceUI/KnowledgeWorkspaceServices.h"
#include "OfficialWorkspaceUI/KnowledgeWorkspaceView.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class KnowledgeWorkspaceView;
class OptionalFeatureServices;

namespace Platform {
class SystemBeep;
class UserDefaults;
}

// The one workspace window: made on first use around the optional features' workspace provider,
// brought forward afterwards. Closing only hides it, so it comes back as the user left it. Its
// frame is kept under "KnowledgeWorkspaceWindow". Main thread only.
class KnowledgeWorkspaceWindowController : public QObject {
    Q_OBJECT

public:
    static inline const QString frameKey = QStringLiteral("KnowledgeWorkspaceWindow");
    static constexpr int initialWidth = 1120;
    static constexpr int initialHeight = 720;
    // Runs once on the window when it is made (the program gives it the main menu's keys).
    std::function<void(QWidget *)> decorateWindow;

    struct Environment {
        // The feature services of the process when asked; absent until the bootstrap ran.
        std::function<std::shared_ptr<OptionalFeatureServices>()> featureServices;
        std::shared_ptr<Platform::SystemBeep> beep;
        Platform::UserDefaults *defaults = nullptr;
        // Opens a document in a document window (showing its errors).
        std::function<void(const QUrl &)> openDocument;
        KnowledgeWorkspaceServices view;
        // The shared services, the standard beep, defaults and desktop services, the shared
        // document controller.
        static Environment standard();
    };

    explicit KnowledgeWorkspaceWindowController(Environment environment, QObject *parent = nullptr);
    ~KnowledgeWorkspaceWindowController() override;

    static KnowledgeWorkspaceWindowController &shared();

    // Shows the window, making it the first time; only beeps without the feature services.
    void showWindow();
    KnowledgeWorkspaceView *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveFrame();

    Environment m_env;
    QPointer<KnowledgeWorkspaceView> m_window;
};
