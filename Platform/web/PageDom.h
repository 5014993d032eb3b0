#pragma once

#include <QString>

namespace Platform {

// The DOM as our own page scripts reach it. A document's elements shadow the document's own
// members by name (`<img name="documentElement">` makes document.documentElement that image,
// `<img name="querySelectorAll">` makes it uncallable) and a form's controls shadow the form's,
// so our scripts read through the prototypes, which no element can replace.
class PageDom {
public:
    PageDom() = delete;
    // Script text declaring `dom` in the enclosing function scope: root(), head(), images(),
    // fonts(), styleSheets(), url(), baseURI(), all(selector), byId(id), create(tag),
    // walker(root, whatToShow), range(), rect(element), and own(name) (a global the page's own
    // scripts set, never an element of that id). ES5, so it fits any of our scripts.
    static const QString &prelude();
};

} // namespace Platform
