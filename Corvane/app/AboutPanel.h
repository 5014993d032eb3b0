#pragma once

#include "desktop/Alerts.h"

// The About panel the tray's "About Corvane" shows: the application's name, its version and build
// and its licence line, from the information dictionary, as an application-modal alert.
class AboutPanel {
public:
    AboutPanel() = delete;

    static Platform::AlertRequest request();
    static void show(Platform::Alerts &alerts);
};
