#pragma once

#include "settings/SettingsServices.h"

#include <QWidget>

// General: the appearance note (the application follows the desktop) and the way to the Quick
// Look help of the welcome window.
class GeneralSettingsView : public QWidget {
    Q_OBJECT

public:
    GeneralSettingsView(const QString &number, std::function<void(const QString &)> openWindow,
                        QWidget *parent = nullptr);
};
