/*
 * Fixes the font and colour role that section labels give to SpacedText.
 */
#include "settings/SettingsSectionLabel.h"

SettingsSectionLabel::SettingsSectionLabel(const QString &title, QWidget *parent)
    : SpacedText(title, CorvaneAppearance::systemMonospacedFont(10), CorvaneAppearance::Role::muted, 0, parent) {}
