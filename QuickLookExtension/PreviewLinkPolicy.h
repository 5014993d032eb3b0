#pragma once

#include "web/PageTarget.h"

// The previewer's navigation policy. The preview stays self-contained: a link may only jump
// within the page itself, every other link is cancelled and offered to the wikilink follower,
// and any other navigation may only load the page the controller loaded. (A fragment link to
// any file, or a raw-HTML refresh to a local file, would otherwise load a page without the
// nonce policy, whose scripts run with file access.)
class PreviewLinkPolicy {
public:
    PreviewLinkPolicy() = delete;

    enum class Navigation { linkActivated, other };

    struct Decision {
        bool allow = false;
        bool followWikilink = false; // cancelled link handed to openWikilink
        friend bool operator==(const Decision &, const Decision &) = default;
    };

    static Decision decide(Navigation navigation, const Platform::PageTarget &target);
};
