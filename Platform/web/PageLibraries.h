#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Platform {

// The page libraries (highlighting, diagrams, mathematics) a shown page actually needs. Each
// costs the engine its compile and run on every page (Mermaid and MathJax together ~6 MB), so the
// loader serves the ones a page does not use as empty scripts. The decision reads the article
// conservatively: anything that might be a code block, a diagram or a delimiter keeps the
// library.
class PageLibraries {
public:
    PageLibraries() = delete;

    enum class Library { highlighting, diagrams, mathematics };

    struct Uses {
        bool highlighting = false; // a <pre> element
        bool diagrams = false;     // a tag naming "mermaid" (a diagram box or a mermaid fence)
        bool mathematics = false;  // "$", "\(" or "\[" in text MathJax typesets
        bool uses(Library library) const;
    };

    // What the page's article needs: the body from its start up to the first script carrying the
    // page's nonce (the page's own scripts follow the article; raw HTML cannot know the nonce).
    static Uses usesOf(const QString &html);

    // Which library a large page script is, by its own text; none for any other script.
    static std::optional<Library> identify(QStringView scriptText);
};

} // namespace Platform
