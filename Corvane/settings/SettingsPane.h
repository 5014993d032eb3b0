#pragma once

#include <QList>
#include <QString>

#include <optional>

// The panes of the settings window, in sidebar order. The raw value is also the sidebar title.
enum class SettingsPane { general, scratchpad, preview, about };

namespace SettingsPanes {
QList<SettingsPane> all();
QString rawValue(SettingsPane pane);
// Only an exact match of a raw value gives a pane.
std::optional<SettingsPane> fromRawValue(const QString &rawValue);
// "0" followed by the pane's position: "01" to "04".
QString number(SettingsPane pane);
// The localized title.
QString title(SettingsPane pane);
} // namespace SettingsPanes
