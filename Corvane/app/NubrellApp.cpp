/*
 * Builds the application's objects in dependency order and joins them with callbacks, so that
 * menus, tray, settings and windows reach each other without knowing each other. The constructor
 * registers the defaults, makes the updater, fills the action registry, then builds the main menu
 * and the tray on that registry. Files arrive later through finishLaunching or openHandedOver;
 * both pass them to the delegate and fall back to the welcome window when nothing opened. Whether
 * closing the last window ends the process is recomputed as the scratchpad key's status changes.
 */
#include "app/NubrellApp.h"

#include "OfficialWorkspaceUI/KnowledgeWorkspaceWindowController.h"
#include "app/DocumentCommands.h"
#include "app/MainMenu.h"
#include "app/MenuBarView.h"
#include "app/ScratchpadHotKeyManager.h"
#include "app/ShellActions.h"
#include "app/UpdaterController.h"
#include "appearance/ApplicationPalette.h"
#include "desktop/Alerts.h"
#include "desktop/ExternalUrlOpener.h"
#include "desktop/RevealInFileManager.h"
#include "desktop/WindowActivation.h"
#include "document/MarkdownPreviewWindowController.h"
#include "foundation/UserDefaults.h"
#include "recents/RecentMarkdownStore.h"
#include "settings/PreviewSettingsView.h"
#include "settings/SettingsPane.h"
#include "settings/SettingsWindow.h"
#include "themesettings/OfficialOptionalFeaturesSettingsView.h"
#include "welcome/CorvaneWelcomeNavigation.h"
#include "welcome/WelcomeWindow.h"

#include <QApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSystemTrayIcon>

// defaults is a borrowed pointer that the constructor dereferences, so a Services filled by hand
// must set it; the other three members share ownership.
NubrellApp::Services NubrellApp::Services::standard() {
    Services services;
    services.defaults = &Platform::UserDefaults::standard();
    services.alerts = Platform::Alerts::standard();
    services.urlOpener = Platform::ExternalUrlOpener::standard();
    services.reveal = Platform::RevealInFileManager::standard();
    return services;
}

NubrellApp::NubrellApp(MarkdownPreviewWindowController &windows, ScratchpadHotKeyManager &hotKey, Services services,
                       const std::function<void()> &loadOptionalFeatures, QObject *parent)
    : QObject(parent), m_windows(windows), m_hotKey(hotKey), m_services(std::move(services)),
      m_delegate(windows, [&hotKey] { hotKey.start(); }) {
    registerDefaults(*m_services.defaults);
    // Qt's own widgets take the appearance's inks and grounds, light or dark.
    ApplicationPalette::follow();
    // Without a suitable bootstrap the application runs without its optional features.
    if (loadOptionalFeatures)
        loadOptionalFeatures();

    // Made before the commands are registered, because registerIn reads its can-check state and
    // connects to its signal.
    m_updater = new UpdaterController(UpdaterController::feedURLString(), UpdaterController::bundleVersion(),
                                      m_services.alerts, m_services.urlOpener, this);
    m_settingsServices.defaults = m_services.defaults;
    m_settingsServices.urlOpener = m_services.urlOpener;
    m_settingsServices.openWindow = [this](const QString &scene) { openWindow(scene); };
    // The Preview pane's theme section reads the optional features as they are when it is shown.
    PreviewSettingsView::setThemeSectionFactory([] { return new OfficialOptionalFeaturesSettingsView; });

    MarkdownPreviewWindowController *controller = &m_windows;
    ShellCommands commands;
    commands.newDocument = [controller] { DocumentCommands::newDocument(*controller); };
    commands.openDocument = [controller] { DocumentCommands::openDocument(*controller); };
    commands.openScratchpad = [controller] { controller->openScratchpad(); };
    // The command below keeps this copy, so the three fields above must be filled first; a later
    // change to m_settingsServices would not reach it.
    const SettingsServices settings = m_settingsServices;
    // m_mainMenu is still null here and is dereferenced only when the command runs, so the lambda
    // may be registered now but must not be triggered before the menu is made.
    const auto showSettings = [this, settings] {
        SettingsWindow *window = SettingsWindow::showOrRaise(settings);
        m_mainMenu->attachShortcuts(window);
        return window;
    };
    commands.showSettings = [showSettings] { showSettings(); };
    // About is a pane of the settings window: the window is shown or raised first, then switched
    // to that pane.
    commands.showAbout = [showSettings] { showSettings()->select(SettingsPane::about); };
    commands.quit = [controller] { DocumentCommands::quit(*controller, [] { QCoreApplication::quit(); }); };
    commands.registerIn(m_actions, m_updater);

    m_mainMenu = std::make_unique<MainMenu>(m_actions, RecentMarkdownStore::shared(), m_windows);
    m_mainMenu->registerCommands();
    // The hooks below keep this raw pointer inside objects that this class does not own, which is
    // why the destructor clears them.
    MainMenu *menu = m_mainMenu.get();
    menu->openWorkspace = [] { KnowledgeWorkspaceWindowController::shared().showWindow(); };
    KnowledgeWorkspaceWindowController::shared().decorateWindow = [menu](QWidget *window) {
        menu->attachShortcuts(window);
    };
    m_windows.attachMenuBar = [menu](DocumentWindow *window) { menu->attach(window); };
    m_hotKey.setOpenScratchpad([controller] { controller->openScratchpad(); });

    // Logging out asks about unsaved edits as Quit does, when the session lets the user answer;
    // Cancel cancels the logout.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [controller](QSessionManager &manager) {
        // Without permission to interact no question can be put, so the logout goes on unasked.
        if (!manager.allowsInteraction())
            return;
        const bool mayEnd = DocumentCommands::confirmLogout(*controller);
        // Permission to interact is held from the successful check above until this release, so it
        // is given back on both outcomes, before any cancel.
        manager.release();
        if (!mayEnd)
            manager.cancel();
    });

    m_tray = new MenuBarView(m_actions, *m_services.defaults, m_updater, m_windows, m_services.alerts, this);
    // The manager updates its registration before it writes the status, so isRegistered() already
    // has the new answer when this notice comes.
    connect(m_services.defaults, &Platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == m_hotKey.statusKey())
            updateQuitOnLastWindowClosed();
    });
    updateQuitOnLastWindowClosed();
}

// The body runs before the members are destroyed, so both hooks are gone before the main menu they
// point to.
NubrellApp::~NubrellApp() {
    m_windows.attachMenuBar = nullptr;
    KnowledgeWorkspaceWindowController::shared().decorateWindow = nullptr;
    ApplicationPalette::stopFollowing();
}

// "commandShiftM" is also the fallback in ScratchpadHotKeyManager::readSettings; keep the two the
// same.
void NubrellApp::registerDefaults(Platform::UserDefaults &defaults) {
    defaults.registerDefaults({{QStringLiteral("ScratchpadHotKeyEnabled"), true},
                               {QStringLiteral("ScratchpadHotKey"), QStringLiteral("commandShiftM")},
                               {MarkdownPreviewWindowController::openLinksExternallyKey, true}});
}

// For example, with no tray and the key off, closing the last window quits; with no tray but a
// registered key the process stays and the key can still open the scratchpad.
void NubrellApp::updateQuitOnLastWindowClosed() {
    // A tray icon or a working scratchpad key keeps the application alive without windows;
    // otherwise a windowless process would linger unseen.
    const bool keptAlive = (m_tray && m_tray->trayIcon()) || m_hotKey.isRegistered();
    QApplication::setQuitOnLastWindowClosed(!keptAlive);
}

void NubrellApp::finishLaunching(const QList<QUrl> &files) {
    m_delegate.applicationDidFinishLaunching();
    // Needed although status changes are watched: if the stored status already reads "registered"
    // from before, starting the key writes nothing and no notice comes.
    updateQuitOnLastWindowClosed();
    // Never an untitled document; the welcome window when no file opened, so the user is not
    // left without a window.
    const QPointer<NubrellApp> self(this);
    // The callback comes after open() has returned, hence the guarded pointer. With two files of
    // which one fails, opened is 1 and no welcome window appears.
    m_delegate.open(files, [self](int opened) {
        if (self && opened == 0)
            self->showWelcome();
    });
}

void NubrellApp::openHandedOver(const QStringList &paths) {
    QList<QUrl> urls;
    // fromLocalFile keeps characters such as # as part of the name; parsed as a URL, "/a/b#1.md"
    // would lose everything after "b" to the fragment.
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    const QPointer<NubrellApp> self(this);
    m_delegate.open(urls, [self](int opened) {
        if (self && opened == 0)
            self->showWelcome();
    });
}

// Any other scene name is ignored without a message.
void NubrellApp::openWindow(const QString &scene) {
    if (scene == welcomeScene)
        showWelcome();
}

// Attaching the menu and connecting the signal happen only for a newly made window, so repeated
// calls neither double the connection nor open a file dialog twice. New or existing, the window is
// brought forward.
WelcomeWindow *NubrellApp::showWelcome() {
    WelcomeWindow *window = WelcomeWindow::current();
    if (!window) {
        window = new WelcomeWindow(CorvaneWelcomeNavigation::shared(),
                                   WelcomeServices{m_services.reveal, m_services.alerts, m_services.urlOpener, {}});
        m_mainMenu->attach(window);
        MarkdownPreviewWindowController *controller = &m_windows;
        connect(window, &WelcomeWindow::openMarkdownRequested, this,
                [controller](QWidget *replacing) { controller->openDocument(replacing); });
    }
    Platform::WindowActivation::bringForward(window);
    return window;
}
