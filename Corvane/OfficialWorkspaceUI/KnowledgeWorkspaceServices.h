#pragma once

#include "Alerts.h"
#include "FileDialogs.h"
#include "RevealInFileManager.h"

#include <memory>

// What the workspace view reaches outside the process; the standard services unless a test says.
struct KnowledgeWorkspaceServices {
    std::shared_ptr<Platform::FileDialogs> fileDialogs = Platform::FileDialogs::standard();
    std::shared_ptr<Platform::Alerts> alerts = Platform::Alerts::standard();
    std::shared_ptr<Platform::RevealInFileManager> reveal = Platform::RevealInFileManager::standard();
};
