#pragma once

#include <QString>
#include <QStringList>

// The file name extensions of Markdown documents, below everything that opens, links or hands
// over such files.
class MarkdownFileTypes {
public:
    static inline const QStringList extensions{
        QStringLiteral("md"),  QStringLiteral("markdown"), QStringLiteral("mdown"),
        QStringLiteral("mkd"), QStringLiteral("mkdn"),     QStringLiteral("mdwn")};

    // The lower-cased extension of the path is one of extensions.
    static bool hasMarkdownExtension(const QString &path);
};
