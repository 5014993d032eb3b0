#pragma once

#include <QString>

// Why an export could not embed or draw an image, in the words its error shows, so that every
// export's alert says the same of the same file.
class ExportImageProblem {
public:
    enum class Kind {
        remote,
        missing,
        notAFile,
        notAnImageType,
        empty,
        tooLarge,
        pageTooLarge,
        unreadable,
        undecodable,
        unsavedDocument
    };

    // The reason alone ("no file was found there").
    static QString reason(Kind kind);
    // The problem of a local file the image rule refuses, or `undecodable` when it admits it
    // (the file is there but is no image the engine can draw).
    static Kind ofLocalFile(const QString &path);
};
