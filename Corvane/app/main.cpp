#include "NubrellExtensionLoader.h"
#include "app/CommandLineFiles.h"
#include "app/NubrellApp.h"
#include "app/ScratchpadHotKeyManager.h"
#include "app/SingleInstance.h"
#include "document/MarkdownPreviewWindowController.h"
#include "desktop/WindowActivation.h"
#include "foundation/Bundle.h"
#include "web/WebEngineSetup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTimer>

int main(int argc, char **argv) {
    // The page scheme, shared GL contexts and the engine's accessibility come before the
    // application object.
    Platform::prepareWebEngine();
    // Qt takes the launch's id out of the environment as it starts.
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Corvane"));

    const QList<QUrl> files = CommandLineFiles::parse(QApplication::arguments().mid(1), QDir::currentPath());
    QStringList paths;
    for (const QUrl &file : files)
        paths.append(file.toLocalFile());
    SingleInstance instance(QDBusConnection::sessionBus());
    if (instance.claim(paths, startupId) == SingleInstance::Role::handedOver)
        return 0;

    NubrellApp corvane(MarkdownPreviewWindowController::shared(), ScratchpadHotKeyManager::shared(),
                       NubrellApp::Services::standard(),
                       [] { NubrellExtensionLoader::loadConfiguredModule(Platform::Bundle::main()); });
    instance.onLaunch = [](const QString &launch) { Platform::WindowActivation::handOver(launch.toUtf8()); };
    instance.onOpen = [&corvane](const QStringList &handed) { corvane.openHandedOver(handed); };
    QTimer::singleShot(0, &corvane, [&corvane, files] { corvane.finishLaunching(files); });
    const int status = QApplication::exec();
    instance.onOpen = nullptr;
    instance.onLaunch = nullptr;
    // Windows closed on the way out go now, before the web engine's profile does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
