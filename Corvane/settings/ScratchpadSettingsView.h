#pragma once

#include "foundation/UserDefaults.h"

#include <QWidget>

class HotKeyStatusRow;
class QComboBox;
class SpacedText;
class StoredSetting;
class SwitchToggle;

// Scratchpad: the global shortcut that opens the scratchpad. The switch and the picker write
// their keys; the status row follows what the hot-key manager stores and is never written here.
class ScratchpadSettingsView : public QWidget {
    Q_OBJECT

public:
    ScratchpadSettingsView(const QString &number, Platform::UserDefaults &defaults, QWidget *parent = nullptr);

    // "AVAILABLE:", two spaces, then the three shortcuts as the desktop writes them, four apart.
    static QString availableLine();

private:
    void refresh();

    StoredSetting *m_enabled;
    StoredSetting *m_hotKey;
    StoredSetting *m_status;
    StoredSetting *m_report;
    SwitchToggle *m_switch = nullptr;
    QComboBox *m_picker = nullptr;
    HotKeyStatusRow *m_statusRow = nullptr;
    SpacedText *m_reportLine = nullptr;
};
