/*
 * Reads the command line in two independent steps: information answers a leading help or version
 * option, and parse turns a single operand into an absolute file URL. Neither prints or exits;
 * that is left to the caller.
 */
#include "PreviewArguments.h"

#include <QFileInfo>
#include <QRegularExpression>

std::optional<QUrl> PreviewArguments::parse(const QStringList &arguments) {
    QStringList operands = arguments;
    // Only one leading "--" is dropped, so "-- --help" names a file called "--help".
    if (!operands.isEmpty() && operands.first() == QLatin1String("--"))
        operands.removeFirst();
    if (operands.size() != 1 || operands.first().isEmpty())
        return std::nullopt;
    const QString operand = operands.first();
    static const QRegularExpression uriForm(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    // The second test catches "file:/a.md", which has no "//"; other text with a colon, such as
    // "notes:1.md", is taken as a path.
    if (uriForm.match(operand).hasMatch() || operand.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(operand, QUrl::TolerantMode);
        if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")) ||
            url.path().isEmpty())
            return std::nullopt;
        return QUrl::fromLocalFile(QFileInfo(QUrl::fromLocalFile(url.path()).toLocalFile()).absoluteFilePath());
    }
    return QUrl::fromLocalFile(QFileInfo(operand).absoluteFilePath());
}

std::optional<QString> PreviewArguments::information(const QStringList &arguments) {
    if (arguments.isEmpty())
        return std::nullopt;
    if (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h"))
        return usage();
    if (arguments.first() == QLatin1String("--version"))
        return version();
    return std::nullopt;
}

QString PreviewArguments::usage() {
    return QStringLiteral("usage: CorvaneQL [--] FILE\n"
                          "       CorvaneQL --help | --version\n"
                          "Shows a preview of the Markdown file FILE, given as a path or a file:// URI.\n"
                          "Space or Escape closes the preview.\n");
}

QString PreviewArguments::version() { return QStringLiteral("CorvaneQL " CORVANE_VERSION "\n"); }
