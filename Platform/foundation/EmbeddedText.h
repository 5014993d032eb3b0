#pragma once

#include <QString>

namespace Platform {

// Texts compiled into a library as Qt resources (a page's scripts), read as UTF-8.
class EmbeddedText {
public:
    EmbeddedText() = delete;

    // The resource at the path (":/…"). Every such text is part of the build, so a missing one is
    // a fault of the build: it stops the program with the path.
    static QString read(const QString &resourcePath);
};

} // namespace Platform
