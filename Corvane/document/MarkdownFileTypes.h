#pragma once

#include "MarkdownFileExtensions.h"

#include <QString>
#include <QStringList>

// The file name extensions of Markdown documents, below everything that opens, links or hands
// over such files.
class MarkdownFileTypes {
public:
    // The one list, shared with the workspace's folder walk.
    static inline const QStringList &extensions = Platform::MarkdownFileExtensions::all();

    // The lower-cased extension of the path is one of extensions.
    static bool hasMarkdownExtension(const QString &path);
};
