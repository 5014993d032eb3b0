#pragma once

#include "appearance/SpacedText.h"

// The short upper-case label above a group of settings, as written (no case change).
class SettingsSectionLabel : public SpacedText {
    Q_OBJECT

public:
    explicit SettingsSectionLabel(const QString &title, QWidget *parent = nullptr);
};
