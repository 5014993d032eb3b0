#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ActionRegistry;
class MarkdownPreviewWindowController;
class QAction;
class QMenu;
class QSystemTrayIcon;
class UpdaterController;

namespace Platform {
class Alerts;
class UserDefaults;
}

// The tray's menu: quick entries into the document windows, the scratchpad key's state, the
// settings, About, the update check and Quit, rebuilt on the action registry's revision signal.
// Its own items act on no window: New Document only opens one and Open Markdown… replaces none
// (the main menu's commands close or replace the welcome window when it is key), and About shows
// the About panel. Settings, the update check and Quit are the registry's. The tray icon shows
// the menu where the desktop has a tray; the menu is built the same way without one.
class MenuBarView : public QObject {
    Q_OBJECT

public:
    MenuBarView(ActionRegistry &registry, Platform::UserDefaults &defaults, UpdaterController *updater,
                MarkdownPreviewWindowController &windows, std::shared_ptr<Platform::Alerts> alerts,
                QObject *parent = nullptr);
    ~MenuBarView() override;

    QMenu *menu() const { return m_menu.get(); }
    // Null where the desktop has no tray.
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // The tray's image where the icon theme has none: the glyph in the light ink on a light badge
    // with a rule-coloured edge, so it reads on light and on dark panels alike (the panel's colour
    // does not follow the application's appearance).
    static QIcon trayImage();

    // "Scratchpad Hotkey: Off", "…: Unavailable", or "…: " and the chosen key in the platform's
    // notation.
    QString hotKeyStatusText() const;

private:
    void rebuild();
    void refreshCheckEnabled();
    QAction *makeOwnItem(const QString &id);

    ActionRegistry &m_registry;
    Platform::UserDefaults &m_defaults;
    UpdaterController *m_updater;
    MarkdownPreviewWindowController &m_windows;
    std::shared_ptr<Platform::Alerts> m_alerts;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_status = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};
