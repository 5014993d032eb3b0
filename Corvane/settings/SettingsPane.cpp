/*
 * Maps panes to names, numbers and titles, with all() as the one order behind the numbers and the
 * reverse lookup.
 */
#include "settings/SettingsPane.h"

#include <QCoreApplication>

namespace SettingsPanes {

QList<SettingsPane> all() {
    return {SettingsPane::general, SettingsPane::scratchpad, SettingsPane::preview, SettingsPane::about};
}

QString rawValue(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("General");
    case SettingsPane::scratchpad:
        return QStringLiteral("Scratchpad");
    case SettingsPane::preview:
        return QStringLiteral("Preview");
    case SettingsPane::about:
        break;
    }
    return QStringLiteral("About");
}

std::optional<SettingsPane> fromRawValue(const QString &value) {
    for (SettingsPane pane : all())
        if (rawValue(pane) == value)
            return pane;
    return std::nullopt;
}

// indexOf() counts from 0, so scratchpad at index 1 gives "02"; a pane left out of all() would
// give "00".
QString number(SettingsPane pane) { return QStringLiteral("0%1").arg(all().indexOf(pane) + 1); }

// The raw value is the translation's source text, so changing it also changes the entry looked up.
QString title(SettingsPane pane) { return QCoreApplication::translate("SettingsPane", rawValue(pane).toUtf8().constData()); }

} // namespace SettingsPanes
