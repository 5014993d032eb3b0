/*
 * Fills the action registry with the application-wide commands, each an id, a translated title, an
 * optional shortcut and a callback. The update check alone also carries an enabled state, read
 * once here and then kept current by the updater's signal.
 */
#include "app/ShellActions.h"

#include "app/ActionRegistry.h"
#include "app/UpdaterController.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// The context is the one ScratchpadHotKeyManager uses for "Open Scratchpad", so one translation
// serves both.
QString text(const char *source) { return QCoreApplication::translate("ShellCommands", source); }
} // namespace

void ShellCommands::registerIn(ActionRegistry &registry, UpdaterController *updater) const {
    registry.set({newDocumentId, text("New Document"), QKeySequence(Qt::CTRL | Qt::Key_N), newDocument});
    registry.set({openScratchpadId, text("Open Scratchpad"), {}, openScratchpad});
    registry.set({openDocumentId, text("Open Markdown…"), QKeySequence(Qt::CTRL | Qt::Key_O), openDocument});
    registry.set({settingsId, text("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), showSettings});
    registry.set({aboutId, text("About Corvane"), {}, showAbout});
    QPointer<UpdaterController> checker = updater;
    // Without an updater the command is still registered, but disabled. The guarded pointer covers
    // an updater destroyed before the registry.
    registry.set({checkForUpdatesId, text("Check for Updates…"), {},
                  [checker] {
                      if (checker)
                          checker->checkForUpdates();
                  },
                  updater && updater->canCheckForUpdates()});
    registry.set({quitId, text("Quit Corvane"), QKeySequence(Qt::CTRL | Qt::Key_Q), quit});
    if (updater) {
        // The registry is the context: the connection ends with it.
        QObject::connect(updater, &UpdaterController::canCheckChanged, &registry,
                         [&registry](bool canCheck) { registry.setEnabled(checkForUpdatesId, canCheck); });
    }
}
