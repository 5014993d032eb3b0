#pragma once

#include "settings/SettingsServices.h"

#include <QWidget>

#include <functional>

class StoredSetting;
class SwitchToggle;

// Preview: how links clicked in document windows open, a note on Quick Look, and last the page
// theme section, which the themes feature supplies through setThemeSectionFactory() and which is
// given nothing (without one the place stays empty).
class PreviewSettingsView : public QWidget {
    Q_OBJECT

public:
    static inline const QString openLinksExternallyKey = QStringLiteral("OpenPreviewLinksExternally");

    PreviewSettingsView(const QString &number, Platform::UserDefaults &defaults, QWidget *parent = nullptr);

    // Makes the widget that goes last in the pane; called each time the pane is built.
    static void setThemeSectionFactory(std::function<QWidget *()> factory);

private:
    StoredSetting *m_openLinksExternally;
    SwitchToggle *m_switch;
};
