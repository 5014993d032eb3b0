#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The files named on the command line (after Qt has taken its own options): plain paths, made
// absolute against the working directory, and file:// URIs, in the order given. Other URIs and
// options are left out without a message; after "--" every argument is a path.
class CommandLineFiles {
public:
    CommandLineFiles() = delete;

    static QList<QUrl> parse(const QStringList &arguments, const QString &workingDirectory);
};
