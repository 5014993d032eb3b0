#pragma once

#include "PageAppearance.h"

namespace Platform {

// Light or dark, as the desktop shows the application: Qt 6.4 has no colour-scheme API, so the
// application palette's window lightness decides (below 128 is dark). CORVANE_APPEARANCE=dark
// or light overrides it.
class SystemAppearance {
public:
    SystemAppearance() = delete;
    static PageAppearance current();
};

} // namespace Platform
