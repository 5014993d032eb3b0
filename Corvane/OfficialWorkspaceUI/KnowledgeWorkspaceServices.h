#pragma once

#include "desktop/Alerts.h"
#include "desktop/FileDialogs.h"
#include "desktop/RevealInFileManager.h"

#include <memory>

// What the workspace view reaches outside the process, handed in by whoever makes the window
// (the window controller's standard environment, or a test with fakes).
struct KnowledgeWorkspaceServices {
    std::shared_ptr<Platform::FileDialogs> fileDialogs;
    std::shared_ptr<Platform::Alerts> alerts;
    std::shared_ptr<Platform::RevealInFileManager> reveal;
};
