/*
 * Carries out the menus' commands on whichever window is the key window when they run. A
 * CommandWindow on the stack takes precedence over the application's active window for as long as
 * it lives. Quit and logout both go through the controller's confirmCloseAll, but quit continues
 * in the callback while logout blocks in a local event loop until the answer is there.
 */
#include "app/DocumentCommands.h"

#include "NubrellExtensionRegistry.h"
#include "document/DocumentModel.h"
#include "document/DocumentWindow.h"
#include "document/MarkdownPreviewWindowController.h"
#include "document/ReaderWindowViewController.h"
#include "welcome/WelcomeWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <optional>

namespace {
QPointer<QWidget> &commandWindow() {
    // A QPointer, so a window destroyed by its own command reads as null and keyWindow() falls
    // back to the active window.
    static QPointer<QWidget> window;
    return window;
}
} // namespace

// The old value is read before the body replaces it, so nested scopes unwind correctly only in
// reverse order, as stack objects do.
DocumentCommands::CommandWindow::CommandWindow(QWidget *window) : m_previous(commandWindow()) {
    commandWindow() = window;
}

DocumentCommands::CommandWindow::~CommandWindow() { commandWindow() = m_previous; }

QWidget *DocumentCommands::keyWindow() {
    if (QWidget *window = commandWindow())
        return window;
    return QApplication::activeWindow();
}

DocumentWindow *DocumentCommands::keyDocumentWindow() { return qobject_cast<DocumentWindow *>(keyWindow()); }

bool DocumentCommands::isWelcomeWindow(const QWidget *window) { return qobject_cast<const WelcomeWindow *>(window); }

void DocumentCommands::save() {
    if (DocumentWindow *window = keyDocumentWindow())
        window->model()->save(window);
}

void DocumentCommands::exportPDF() {
    if (DocumentWindow *window = keyDocumentWindow())
        window->reader()->showPDFPreview();
}

void DocumentCommands::exportUsing(const std::shared_ptr<DocumentExporting> &exporter) {
    if (DocumentWindow *window = keyDocumentWindow(); window && exporter)
        window->exportUsing(exporter);
}

void DocumentCommands::copyRenderedHTML() {
    if (DocumentWindow *window = keyDocumentWindow())
        window->copyRenderedHTML();
}

void DocumentCommands::find() {
    if (DocumentWindow *window = keyDocumentWindow())
        window->reader()->find();
}

void DocumentCommands::close() {
    // The window's own close: a document window asks about unsaved edits then.
    if (QWidget *window = keyWindow())
        window->close();
}

void DocumentCommands::newDocument(MarkdownPreviewWindowController &windows) {
    // Read before the new window can become the active one, and guarded in case the window goes
    // meanwhile.
    const QPointer<QWidget> key = keyWindow();
    windows.newDocument();
    if (key && isWelcomeWindow(key))
        key->close();
}

void DocumentCommands::openDocument(MarkdownPreviewWindowController &windows) {
    // With no key window the cast yields null, so both arguments are null.
    QWidget *key = keyWindow();
    windows.openDocument(isWelcomeWindow(key) ? key : nullptr, key);
}

void DocumentCommands::quit(MarkdownPreviewWindowController &windows, std::function<void()> quitNow) {
    // The answer may come after the controller is gone; then neither closeAll() nor quitNow runs.
    const QPointer<MarkdownPreviewWindowController> controller(&windows);
    windows.confirmCloseAll([controller, quitNow](bool mayQuit) {
        if (!mayQuit || !controller)
            return;
        controller->closeAll();
        if (quitNow)
            quitNow();
    });
}

bool DocumentCommands::confirmLogout(MarkdownPreviewWindowController &windows) {
    std::optional<bool> answer;
    QEventLoop loop;
    windows.confirmCloseAll([&answer, &loop](bool mayEnd) {
        answer = mayEnd;
        loop.quit();
    });
    // The callback may already have answered during the call above. Its quit() would then have had
    // no loop to stop, and exec() would wait for good.
    if (!answer)
        loop.exec();
    // A loop that ended without an answer counts as a refusal.
    return answer.value_or(false);
}

QList<std::shared_ptr<DocumentExporting>> DocumentCommands::menuExporters() {
    QList<std::shared_ptr<DocumentExporting>> offered;
    for (const auto &exporter : NubrellExtensionRegistry::exporters()) {
        // The extension is lowercased first, so "PDF" is left out as well.
        if (exporter && exporter->format().filenameExtension().toLower() != QLatin1String("pdf"))
            offered.append(exporter);
    }
    return offered;
}

QString DocumentCommands::exportTitle(const DocumentExporting &exporter) {
    return QCoreApplication::translate("DocumentCommands", "Export as %1…").arg(exporter.format().displayName());
}
