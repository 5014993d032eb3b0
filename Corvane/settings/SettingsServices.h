#pragma once

#include "desktop/ExternalUrlOpener.h"
#include "foundation/UserDefaults.h"

#include <QString>

#include <functional>
#include <memory>

// What the settings panes reach outside themselves: the defaults they bind, the opener of the
// About links, and the application's way to open a window by its scene name ("welcome"). The
// application hands them; nothing is filled in here.
struct SettingsServices {
    Platform::UserDefaults *defaults = nullptr;
    std::shared_ptr<Platform::ExternalUrlOpener> urlOpener;
    std::function<void(const QString &)> openWindow;
};
