#pragma once

#include "foundation/CancellationToken.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Lists a workspace folder the way the index sees it, without following any symbolic link:
// names starting with "." are skipped, directories are entered only when they are real
// directories and not packages ("Photos.app"), and only regular files with a Markdown extension
// are listed. Each directory is read in byte order of its names, depth first, so ties in later
// sorts are reproducible.
class WorkspaceFolderWalker {
public:
    struct File {
        QString path; // the root's path + "/" + names
        std::optional<QDateTime> modifiedAt;
    };
    struct Listing {
        QList<File> files;
        QStringList directories; // the root first, then in walk order, packages included
    };

    // `rootPath` is clean and absolute. Throws WorkspaceIndexError(unreadableDirectory) when the
    // root cannot be opened as a directory, CancellationError when cancelled; unreadable
    // folders below the root are passed over.
    static Listing walk(const QString &rootPath, const CancellationToken &token = CancellationToken());

    static bool isMarkdownFileName(QStringView name);
    static bool isPackageName(QStringView name);
};
