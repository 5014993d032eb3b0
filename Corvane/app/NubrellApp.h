#pragma once

#include "app/ActionRegistry.h"
#include "app/NubrellAppDelegate.h"
#include "settings/SettingsServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class MainMenu;
class MarkdownPreviewWindowController;
class MenuBarView;
class ScratchpadHotKeyManager;
class UpdaterController;
class WelcomeWindow;

namespace Platform {
class Alerts;
class ExternalUrlOpener;
class RevealInFileManager;
class UserDefaults;
} // namespace Platform

// The application: its registered defaults, the optional features loaded from its property list,
// its commands and main menu, its three scenes (the welcome window, the tray, the settings
// window) and its delegate. Made once by main() after the QApplication.
class NubrellApp : public QObject {
    Q_OBJECT
public:
    static inline const QString welcomeScene = QStringLiteral("welcome");

    // What the application and the windows it makes (welcome, settings, tray) reach outside
    // themselves.
    struct Services {
        Platform::UserDefaults *defaults = nullptr;
        std::shared_ptr<Platform::Alerts> alerts;
        std::shared_ptr<Platform::ExternalUrlOpener> urlOpener;
        std::shared_ptr<Platform::RevealInFileManager> reveal;
        // The standard defaults and the desktop's own services: what the program hands.
        static Services standard();
    };

    // loadOptionalFeatures runs once the defaults are registered: the rendering core's loader
    // with the application's property list (left to the program, whose part it is).
    NubrellApp(MarkdownPreviewWindowController &windows, ScratchpadHotKeyManager &hotKey, Services services,
               const std::function<void()> &loadOptionalFeatures, QObject *parent = nullptr);
    ~NubrellApp() override;

    // "ScratchpadHotKeyEnabled" true, "ScratchpadHotKey" "commandShiftM",
    // "OpenPreviewLinksExternally" true, in the registration domain only.
    static void registerDefaults(Platform::UserDefaults &defaults);

    // Once the event loop runs: the hot key, then the files of the command line; the welcome
    // window when none of them opened.
    void finishLaunching(const QList<QUrl> &files);
    // Files handed over by a later start; none raises the welcome window.
    void openHandedOver(const QStringList &paths);

    // Shows the window of a scene ("welcome"), making it when there is none.
    void openWindow(const QString &scene);
    WelcomeWindow *showWelcome();

    ActionRegistry &actions() { return m_actions; }
    MainMenu &mainMenu() { return *m_mainMenu; }
    MenuBarView *tray() const { return m_tray; }
    UpdaterController *updater() const { return m_updater; }
    NubrellAppDelegate &delegate() { return m_delegate; }

private:
    void updateQuitOnLastWindowClosed();

    MarkdownPreviewWindowController &m_windows;
    ScratchpadHotKeyManager &m_hotKey;
    Services m_services;
    ActionRegistry m_actions;
    UpdaterController *m_updater = nullptr;
    std::unique_ptr<MainMenu> m_mainMenu;
    MenuBarView *m_tray = nullptr;
    SettingsServices m_settingsServices;
    NubrellAppDelegate m_delegate;
};
