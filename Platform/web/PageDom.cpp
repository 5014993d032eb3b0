/*
 * Holds the JavaScript text that defines the dom helper and hands it out for page scripts to
 * include. When that text runs, it takes the getters and methods from the prototypes once and
 * later calls them on the real document.
 */
#include "web/PageDom.h"

namespace Platform {

namespace {

// own() gives undefined for a name that is not the window's own property. Elements reachable by id
// are found further up the window's prototype chain, so they are passed over.
constexpr char kPrelude[] = R"JS(var dom = (function () {
  var D = Document.prototype, own = Object.prototype.hasOwnProperty;
  function getter(proto, name) {
    var get = Object.getOwnPropertyDescriptor(proto, name).get;
    return function () { return get.call(document); };
  }
  function method(name) {
    var f = D[name];
    return function () { return f.apply(document, arguments); };
  }
  var rect = Element.prototype.getBoundingClientRect;
  return {
    root: getter(D, 'documentElement'), head: getter(D, 'head'), images: getter(D, 'images'),
    fonts: getter(D, 'fonts'), styleSheets: getter(D, 'styleSheets'), url: getter(D, 'URL'),
    baseURI: getter(Node.prototype, 'baseURI'),
    all: method('querySelectorAll'), byId: method('getElementById'), create: method('createElement'),
    walker: method('createTreeWalker'), range: method('createRange'),
    rect: function (element) { return rect.call(element); },
    own: function (name) { return own.call(window, name) ? window[name] : undefined; }
  };
})();
)JS";

} // namespace

// The string is converted once and kept, so the returned reference stays valid. The script text
// has to stay within Latin-1.
const QString &PageDom::prelude() {
    static const QString text = QString::fromLatin1(kPrelude);
    return text;
}

} // namespace Platform
