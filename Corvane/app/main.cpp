/*
 * Starts the process: prepares the web engine, turns the command line into file paths and offers
 * them to an instance that may already be running. If they are handed over, the process ends with
 * status 0 before the main application object exists. Otherwise that object is built, later
 * hand-overs are routed to it, and launching finishes inside the event loop.
 */
#include "Bundle.h"
#include "CommandLineFiles.h"
#include "MarkdownPreviewWindowController.h"
#include "NubrellApp.h"
#include "NubrellExtensionLoader.h"
#include "ScratchpadHotKeyManager.h"
#include "SingleInstance.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTimer>

int main(int argc, char **argv) {
    // The page scheme, shared GL contexts and the engine's accessibility come before the
    // application object.
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Corvane"));

    const QList<QUrl> files = CommandLineFiles::parse(QApplication::arguments().mid(1), QDir::currentPath());
    QStringList paths;
    for (const QUrl &file : files)
        paths.append(file.toLocalFile());
    SingleInstance instance(QDBusConnection::sessionBus());
    if (instance.claim(paths) == SingleInstance::Role::handedOver)
        return 0;

    NubrellApp corvane(MarkdownPreviewWindowController::shared(), ScratchpadHotKeyManager::shared(),
                       [] { NubrellExtensionLoader::loadConfiguredModule(Platform::Bundle::main()); });
    instance.onOpen = [&corvane](const QStringList &handed) { corvane.openHandedOver(handed); };
    // A zero timer fires only once exec() is processing events; the file list is captured by copy.
    QTimer::singleShot(0, &corvane, [&corvane, files] { corvane.finishLaunching(files); });
    const int status = QApplication::exec();
    // Locals are destroyed in reverse order, corvane before instance, so the callback holding a
    // reference to corvane is dropped first.
    instance.onOpen = nullptr;
    // Windows closed on the way out go now, before the web engine's profile does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
