/*
 * Sorts each argument in a single pass: it is dropped, read as a file URI or taken as a path.
 * Nothing here checks that a file exists.
 */
#include "app/CommandLineFiles.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// "scheme:" at the start, as URIs begin (a drive-less Linux path never does, "./a:b.md" aside).
bool looksLikeUri(const QString &argument) {
    // An unprefixed "notes:v2.md" matches and is treated as a URI, while "./notes:v2.md" does not,
    // as it starts with no letter.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(argument).hasMatch();
}

} // namespace

QList<QUrl> CommandLineFiles::parse(const QStringList &arguments, const QString &workingDirectory) {
    QList<QUrl> files;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        // Only the first "--" is consumed; a second one is a path of that name.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            continue;
        if (!optionsEnded && looksLikeUri(argument)) {
            const QUrl url(argument, QUrl::StrictMode);
            if (url.isValid() && url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost")))
                files.append(QUrl::fromLocalFile(QDir::cleanPath(url.path(QUrl::FullyDecoded))));
            continue;
        }
        files.append(QUrl::fromLocalFile(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument))));
    }
    return files;
}
