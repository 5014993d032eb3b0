#pragma once

#include "web/PageTarget.h"

#include <QStringList>
#include <QUrl>

#include <optional>

// What a click in a document window's live preview does. The page may jump to its own anchors;
// wikilinks and links to Markdown files open document windows; web and mail links go to the
// desktop when the user allows it; everything else is cancelled. Any navigation that is not a
// link click may only load the page the preview itself loaded (a raw-HTML refresh or a fragment
// link to a local file would otherwise show a page outside the page's policy).
class DocumentLinkPolicy {
public:
    DocumentLinkPolicy() = delete;

    struct Decision {
        enum class Action { allow, openLinkedDocument, beep, openExternal, nothing };
        Action action = Action::nothing;
        QUrl url; // the file to open, or the address for the desktop
        friend bool operator==(const Decision &, const Decision &) = default;
    };

    // target: the href mapped by the page's URL mapping (raw text kept for wikilinks);
    // documentFolder: the shown document's folder, absent for an unsaved document.
    static Decision decideLinkActivation(const Platform::PageTarget &target,
                                         const std::optional<QUrl> &documentFolder, bool openExternally);
    static bool decideNavigation(bool linkClicked, const Platform::PageTarget &target);

    // The Markdown file a link names, fragment and query dropped, dot segments removed; absent
    // when it is not a local file with a Markdown extension.
    static std::optional<QUrl> markdownFile(const QUrl &url);
    static bool isExternalScheme(const QString &scheme);
};
