#pragma once

#include "desktop/Alerts.h"
#include "desktop/Clipboard.h"
#include "desktop/ExternalUrlOpener.h"
#include "desktop/FileDialogs.h"
#include "desktop/RevealInFileManager.h"
#include "desktop/SystemBeep.h"
#include "document/DocumentServices.h"
#include "document/MarkdownPreviewWindowController.h"
#include "foundation/Bookmark.h"

// What the document tests hand their windows and controllers before putting their fakes in: the
// real desktop services (a fixture replaces those it drives), no recent store, no defaults.
namespace TestSupport {

inline DocumentServices documentServices() {
    DocumentServices services;
    services.beep = Platform::SystemBeep::standard();
    services.alerts = Platform::Alerts::standard();
    services.fileDialogs = Platform::FileDialogs::standard();
    services.clipboard = Platform::Clipboard::standard();
    services.reveal = Platform::RevealInFileManager::standard();
    services.bookmarks = Platform::Bookmark::standard();
    return services;
}

// The window controller's environment over documentServices(), with the real bookmarks and link
// opener; no recent store, defaults, logout inhibitor or data folder.
inline MarkdownPreviewWindowController::Environment windowEnvironment() {
    MarkdownPreviewWindowController::Environment environment;
    environment.services = documentServices();
    environment.bookmarks = Platform::Bookmark::standard();
    environment.externalOpener = Platform::ExternalUrlOpener::standard();
    return environment;
}

} // namespace TestSupport
