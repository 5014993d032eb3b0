#pragma once

#include <QString>

#include <functional>

class ActionRegistry;
class UpdaterController;

// The application-wide commands of the menus and the tray, registered once in the action
// registry. Windows that are not built yet are reached through the callbacks.
struct ShellCommands {
    std::function<void()> newDocument;
    std::function<void()> openScratchpad;
    std::function<void()> openDocument;
    std::function<void()> showSettings;
    std::function<void()> showAbout;
    std::function<void()> quit;

    static constexpr const char *newDocumentId = "file.newDocument";
    static constexpr const char *openScratchpadId = "file.openScratchpad";
    static constexpr const char *openDocumentId = "file.openDocument";
    static constexpr const char *settingsId = "app.settings";
    static constexpr const char *aboutId = "app.about";
    static constexpr const char *checkForUpdatesId = "app.checkForUpdates";
    static constexpr const char *quitId = "app.quit";

    // Registers the commands; "Check for Updates…" follows the updater's can-check state.
    void registerIn(ActionRegistry &registry, UpdaterController *updater) const;
};
