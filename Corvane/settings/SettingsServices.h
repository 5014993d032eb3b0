#pragma once

#include "desktop/ExternalUrlOpener.h"
#include "foundation/UserDefaults.h"

#include <QString>

#include <functional>
#include <memory>

// What the settings panes reach outside themselves: the defaults they bind, the opener of the
// About links, and the application's way to open a window by its scene name ("welcome").
struct SettingsServices {
    Platform::UserDefaults *defaults = &Platform::UserDefaults::standard();
    std::shared_ptr<Platform::ExternalUrlOpener> urlOpener = Platform::ExternalUrlOpener::standard();
    std::function<void(const QString &)> openWindow;
};
