#pragma once

#include "UserDefaults.h"

#include <QWidget>

// Scratchpad: the global shortcut that opens the scratchpad (switch, picker, registration status).
class ScratchpadSettingsView : public QWidget {
    Q_OBJECT

public:
    ScratchpadSettingsView(const QString &number, Platform::UserDefaults &defaults, QWidget *parent = nullptr);
};
