/*
 * Turns a navigation and its classified target into a decision; a clicked link to this page
 * without a fragment is cancelled like any foreign link.
 */
#include "PreviewLinkPolicy.h"

PreviewLinkPolicy::Decision PreviewLinkPolicy::decide(Navigation navigation, const Platform::PageTarget &target) {
    using Kind = Platform::PageTarget::Kind;
    if (navigation == Navigation::linkActivated) {
        if (target.kind == Kind::thisPage && !target.url.fragment().isEmpty())
            return {true, false};
        return {false, true};
    }
    return {target.kind == Kind::thisPage, false};
}
