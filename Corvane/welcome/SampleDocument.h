#pragma once

#include <QByteArray>
#include <QString>

// The sample Markdown file the welcome window shows in the file manager: "Release notes.md" in
// "Corvane/Samples" under the user's data folder (~/.local/share). Written once; whatever exists
// at its path afterwards (an edited file, a folder, a link) is left as it is.
class SampleDocument {
public:
    SampleDocument() = delete;

    static const QString folderName;   // "Corvane/Samples"
    static const QString fileName;     // "Release notes.md"
    static const QByteArray markdown;  // 391 bytes, 25 lines, no final line feed

    // Below the given data folder, or the user's when none is given.
    static QString path(const QString &dataFolder = {});

    // Makes sure the sample exists and returns its path. Throws CorvaneError with the system's
    // description when the folder cannot be made or the file cannot be written.
    static QString prepare(const QString &dataFolder = {});
};
