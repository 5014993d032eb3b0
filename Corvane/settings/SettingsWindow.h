#pragma once

#include "settings/SettingsPane.h"
#include "settings/SettingsServices.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QScrollArea;
class SidebarRow;

// The settings window: 800 × 588, a sidebar of the four panes, and the selected pane in a
// scrolling detail area. It always opens on General; the selection is never stored. A pane is
// built afresh on each selection and reads its settings from the defaults.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(SettingsServices services, QWidget *parent = nullptr);

    // Raises the open settings window, else makes and shows one with the services.
    static SettingsWindow *showOrRaise(const SettingsServices &services = {});
    static SettingsWindow *current();

    SettingsPane selection() const { return m_selection; }
    void select(SettingsPane pane);
    QWidget *paneView() const { return m_pane; }

    // The pane's view as the detail area shows it.
    static QWidget *makePane(SettingsPane pane, const SettingsServices &services);

private:
    SettingsServices m_services;
    SettingsPane m_selection = SettingsPane::general;
    QList<QAbstractButton *> m_rows;
    QScrollArea *m_detail = nullptr;
    QWidget *m_pane = nullptr;
};
