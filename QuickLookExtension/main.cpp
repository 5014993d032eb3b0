/*
 * Runs the previewer as a command-line program: it answers information requests, checks the file
 * argument, then shows one window until that closes. Arguments are handled before any Qt
 * application exists, so help and usage errors need no display. The exit code is 2 for bad
 * arguments and 1 for a failed preview.
 */
#include "PreviewArguments.h"
#include "PreviewViewController.h"
#include "app/SystemAppearance.h"
#include "desktop/Clipboard.h"
#include "desktop/SystemBeep.h"
#include "web/PreviewHostWindow.h"
#include "web/WebEngineSetup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<QString> information = PreviewArguments::information(arguments)) {
        std::fputs(information->toLocal8Bit().constData(), stdout);
        return 0;
    }
    const std::optional<QUrl> file = PreviewArguments::parse(arguments);
    if (!file) {
        std::fputs(PreviewArguments::usage().toLocal8Bit().constData(), stderr);
        return 2;
    }

    // Has to precede the QApplication, since Qt WebEngine takes custom URL schemes only before the
    // application object is built.
    Platform::prepareWebEngine();
    // The previewer writes no files: not even Qt Quick's shader cache under ~/.cache.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    // The file argument is ours, not an option for Qt.
    int qtArgc = 1;
    // QApplication keeps a reference to qtArgc, which therefore has to outlive it.
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("CorvaneQL"));

    Platform::PreviewHostWindow window(std::make_unique<PreviewViewController>(
        Platform::SystemBeep::standard(), Platform::SystemAppearance::current(), Platform::Clipboard::standard()));
    int failure = 0;
    // Connected before present, so that no failure signal is missed.
    QObject::connect(&window, &Platform::PreviewHostWindow::previewFailed, &app, [&](const QString &error) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        failure = 1;
        QCoreApplication::exit(1);
    });
    window.present(*file);
    const int status = app.exec();
    return failure ? failure : status;
}
