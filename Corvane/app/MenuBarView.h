#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ActionRegistry;
class QAction;
class QMenu;
class QSystemTrayIcon;
class UpdaterController;

namespace Platform {
class UserDefaults;
}

// The tray's menu: quick entries into the document windows, the scratchpad key's state, the
// settings, About, the update check and Quit, built from the action registry and rebuilt on its
// revision signal. The tray icon shows it where the desktop has a tray; the menu is built the
// same way without one.
class MenuBarView : public QObject {
    Q_OBJECT

public:
    MenuBarView(ActionRegistry &registry, Platform::UserDefaults &defaults, UpdaterController *updater,
                QObject *parent = nullptr);
    ~MenuBarView() override;

    QMenu *menu() const { return m_menu.get(); }
    // Null where the desktop has no tray.
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // "Scratchpad Hotkey: Off", "…: Unavailable", or "…: " and the chosen key in the platform's
    // notation.
    QString hotKeyStatusText() const;

private:
    void rebuild();
    void refreshCheckEnabled();

    ActionRegistry &m_registry;
    Platform::UserDefaults &m_defaults;
    UpdaterController *m_updater;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_status = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};
