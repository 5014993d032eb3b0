#pragma once

namespace Platform {

// The colour scheme a page is shown in. Qt 6.4's engine does not follow the application's
// appearance, so the loader writes it into the page's dark-scheme media conditions.
enum class PageAppearance { light, dark };

} // namespace Platform
