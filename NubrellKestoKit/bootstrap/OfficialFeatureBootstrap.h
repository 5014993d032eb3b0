#pragma once

#include "NubrellExtensionBootstrapping.h"

// The feature bootstrap the application's property list names ("NubrellOfficialFeatureBootstrap"):
// its install() switches on every optional feature.
class OfficialFeatureBootstrap : public NubrellExtensionBootstrapping {
public:
    static inline constexpr const char *registeredName = "NubrellOfficialFeatureBootstrap";
    static inline constexpr const char *workspaceBookmarkKey = "KnowledgeWorkspaceBookmark";

    // On the main thread, in this order: the workspace manager (standard defaults, bookmark key
    // "KnowledgeWorkspaceBookmark"); the holder of the optional-feature services, replacing an
    // earlier one; the render services (theme provider and exporters); the PDF preview renderer;
    // and, once the event loop turns, the restore of the stored workspace folder. Cannot fail.
    static void install();
};
