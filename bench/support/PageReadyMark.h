#pragma once

// Marks a page's title once the page reports itself rendered, so page loads of different kinds
// are timed to the same event (wait for titleChanged with a title starting "ready:"). The status
// is read from the page's attribute: the event's detail, an object of the page's own world, is
// not seen from this script's world. Each report of one page is numbered, so a page that reports
// again (its article replaced) changes the title again.
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace Bench {

inline void installReadyMark(QWebEnginePage *page) {
    QWebEngineScript script;
    script.setName(QStringLiteral("bench-ready-mark"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setSourceCode(QStringLiteral(
        "(function(){var n=0;window.addEventListener('nubrell-render-ready',function(){document.title='ready:'+"
        "document.documentElement.getAttribute('data-nubrell-render-status')+':'+(++n);});})();"));
    page->scripts().insert(script);
}

} // namespace Bench
