#pragma once

#include <QStringList>
#include <QUrl>

#include <optional>

// The previewer's command line: exactly one local path or file URI, "--" allowed before it.
class PreviewArguments {
public:
    PreviewArguments() = delete;

    // The file to preview (absolute file URL), or nothing when the arguments are not usable.
    static std::optional<QUrl> parse(const QStringList &arguments);
    // What --help (-h) or --version as the first argument prints on standard output; nothing for
    // any other command line.
    static std::optional<QString> information(const QStringList &arguments);
    static QString usage();
    static QString version();
};
