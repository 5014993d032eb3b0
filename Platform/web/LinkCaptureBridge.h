#pragma once

#include <QString>

#include <optional>

class QWebEnginePage;

namespace Platform {

// Qt never asks acceptNavigationRequest about same-page anchors, unknown schemes
// ("corvane-wikilink:", "mailto:") or target=_blank. A script in the application world, which
// the page's nonce policy does not govern, stops every link activation except same-page anchors
// and reports the link's href (a.href, case intact) as a console message carrying a random
// per-process token; only that script's messages with the token are accepted.
class LinkCaptureBridge {
public:
    LinkCaptureBridge() = delete;

    static QString scriptName();
    // Adds the script to the page's scripts (runs at document creation in every frame).
    static void install(QWebEnginePage *page);
    // The reported href when the console message is a report of the script.
    static std::optional<QString> clickedHref(const QString &message, const QString &sourceID);
};

} // namespace Platform
