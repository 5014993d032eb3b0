/*
 * Injects a script that catches link clicks in a page and reads its reports back from the console
 * messages. install() fills the token and the DOM helper text into the script; on a click the
 * script logs the token followed by a small JSON object, which clickedHref() unpacks. Both sides
 * rely on the same token and script name.
 */
#include "web/LinkCaptureBridge.h"

#include "web/PageDom.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace Platform {

namespace {

// Made on first use and then constant, as scripts already installed carry it. The format is 32 hex
// digits without braces or dashes, so it fits into the script's quoted string unescaped.
const QString &token() {
    static const QString value = QUuid::createUuid().toString(QUuid::Id128);
    return value;
}

// Same-page anchors (non-empty fragment, URL otherwise equal to the document's) stay native
// jumps; every other activation of a link is stopped and reported. Middle clicks are stopped.
constexpr char kScript[] = R"JS((function () {
  'use strict';
  %2
  var token = '%1';
  var XLINK = 'http://www.w3.org/1999/xlink';
  function linkOf(event) {
    var path = event.composedPath ? event.composedPath() : [];
    for (var i = 0; i < path.length; ++i) {
      var n = path[i];
      if (n && n.nodeType === 1 && (n.localName === 'a' || n.localName === 'area') &&
          (n.hasAttribute('href') || n.hasAttributeNS(XLINK, 'href')))
        return n;
    }
    return null;
  }
  function hrefOf(link) {
    if (typeof link.href === 'string')
      return link.href;
    var value = link.getAttribute('href') || link.getAttributeNS(XLINK, 'href') || '';
    try { return new URL(value, dom.baseURI()).href; } catch (e) { return value; }
  }
  function isSamePageAnchor(href) {
    try {
      var target = new URL(href), page = new URL(dom.url());
      if (target.hash.length < 2) return false;
      target.hash = ''; page.hash = '';
      return target.href === page.href;
    } catch (e) { return false; }
  }
  window.addEventListener('click', function (event) {
    var link = linkOf(event);
    if (!link) return;
    var href = hrefOf(link);
    if (event.button === 0 && isSamePageAnchor(href)) return;
    event.preventDefault();
    if (event.button === 0) console.log(token + JSON.stringify({href: href}));
  }, true);
  window.addEventListener('auxclick', function (event) {
    if (linkOf(event)) event.preventDefault();
  }, true);
})();)JS";

} // namespace

// The name also marks where a console message came from: clickedHref() expects it after
// "userscript:" as the source, so installing and checking must both take it from here.
QString LinkCaptureBridge::scriptName() { return QStringLiteral("corvane-link-capture"); }

void LinkCaptureBridge::install(QWebEnginePage *page) {
    QWebEngineScript script;
    script.setName(scriptName());
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // At document creation the listeners are in place before the page's own scripts run. As
    // capturing listeners on the window, they see a click before handlers on the elements do.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    // Both markers are replaced in one arg() call, so a "%1" or "%2" inside an inserted text would
    // not be expanded again.
    script.setSourceCode(QString::fromLatin1(kScript).arg(token(), PageDom::prelude()));
    page->scripts().insert(script);
}

std::optional<QString> LinkCaptureBridge::clickedHref(const QString &message, const QString &sourceID) {
    if (sourceID != QLatin1String("userscript:") + scriptName() || !message.startsWith(token()))
        return std::nullopt;
    // What follows the token must be a JSON object with a string href. Text that does not parse
    // yields an empty object, whose missing href is no string, so the result is none; an empty
    // href string still counts as a report.
    const QJsonDocument report = QJsonDocument::fromJson(message.sliced(token().size()).toUtf8());
    const QJsonValue href = report.object().value(QLatin1String("href"));
    if (!href.isString())
        return std::nullopt;
    return href.toString();
}

} // namespace Platform
