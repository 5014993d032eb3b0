#include "bootstrap/OfficialFeatureBootstrap.h"

#include "NubrellClassRegistry.h"
#include "NubrellExtensionRegistry.h"
#include "bootstrap/OptionalFeatureServices.h"
#include "foundation/Bookmark.h"
#include "foundation/UserDefaults.h"
#include "pdf/PDFExporter.h"
#include "workspace/WorkspaceManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

NUBRELL_REGISTER_CLASS(OfficialFeatureBootstrap, OfficialFeatureBootstrap::registeredName)

void OfficialFeatureBootstrap::install() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    Platform::UserDefaults &defaults = Platform::UserDefaults::standard();
    auto manager = std::make_shared<WorkspaceManager>(defaults, QString::fromUtf8(workspaceBookmarkKey),
                                                      Platform::Bookmark::standard());
    auto services = std::make_shared<OptionalFeatureServices>(manager, defaults);
    OptionalFeatureServices::setShared(services);
    services->installRenderServices();
    // A separate instance from the exporter list's; the two behave alike.
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::make_shared<PDFExporter>());
    // Once the event loop turns; a holder replaced before then takes its manager with it.
    const QPointer<WorkspaceManager> restoring(manager.get());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [restoring] {
            if (restoring) {
                auto task = restoring->restoreWorkspace();
                Q_UNUSED(task); // runs on by itself
            }
        },
        Qt::QueuedConnection);
}
