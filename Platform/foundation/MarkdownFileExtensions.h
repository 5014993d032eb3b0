#pragma once

#include <QStringList>
#include <QStringView>

namespace Platform {

// The file name extensions that make a file a Markdown document, for every part that asks:
// the open panels, links between documents, files handed over, the workspace's folder walk.
class MarkdownFileExtensions {
public:
    MarkdownFileExtensions() = delete;

    // Lower case, the usual one first.
    static const QStringList &all();
    // The file name's extension (after its last dot, not a leading one) is one of them, in any case.
    static bool matches(QStringView fileName);
};

} // namespace Platform
