/*
 * Gives each window test a fresh controller wired to fakes the test can inspect. SetUp builds the
 * defaults, then the recents store that refers to them, then the controller, whose environment
 * holds raw pointers to both; TearDown releases them in reverse. The static helpers go from a
 * window through its reader and split to the editor or preview, and page checks run as scripts in
 * the preview's page.
 */
#include "WindowsFixture.h"

#include "NubrellExtensionRegistry.h"
#include "WebTestSupport.h"
#include "document/EditorViewController.h"
#include "document/PreviewWebViewController.h"
#include "document/ReaderWindowViewController.h"
#include "tests/support/DocumentTestServices.h"
#include "web/HardenedPage.h"

#include <QCoreApplication>

void WindowsFixture::SetUp() {
    NubrellExtensionRegistry::reset();
    defaults = std::make_unique<Platform::UserDefaults>(dataDir.filePath("defaults.json"));
    recents = std::make_unique<RecentMarkdownStore>(*defaults, bookmarks);
    // Must come last: environment() reads defaults and recents with get(), which would be null
    // before the two lines above.
    controller = std::make_unique<MarkdownPreviewWindowController>(environment());
}

MarkdownPreviewWindowController::Environment WindowsFixture::environment() const {
    MarkdownPreviewWindowController::Environment environment = TestSupport::windowEnvironment();
    environment.services.beep = beep;
    environment.services.alerts = alerts;
    environment.services.fileDialogs = dialogs;
    environment.services.clipboard = clipboard;
    environment.recents = recents.get();
    environment.defaults = defaults.get();
    environment.bookmarks = bookmarks;
    environment.externalOpener = opener;
    environment.dataFolder = dataDir.filePath("share");
    return environment;
}

void WindowsFixture::TearDown() {
    // Goes first, while the recents and defaults its environment points to still exist.
    controller.reset();
    // Closed windows go with deferred deletion: before the next test, not after the profile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    recents.reset();
    defaults.reset();
    NubrellExtensionRegistry::reset();
}

// Null when no window is open, so a test can check for that before using editorOf or previewOf,
// which dereference the window.
DocumentWindow *WindowsFixture::lastWindow() const {
    return controller->windows().isEmpty() ? nullptr : controller->windows().constLast();
}

EditorViewController *WindowsFixture::editorOf(DocumentWindow *window) { return window->reader()->split()->editorVC(); }

PreviewWebViewController *WindowsFixture::previewOf(DocumentWindow *window) {
    return window->reader()->split()->previewVC();
}

bool WindowsFixture::waitForPage(DocumentWindow *window) {
    return TestSupport::waitForScript(previewOf(window)->page(),
                                      "document.documentElement.getAttribute('data-nubrell-render-status') === 'ready'");
}

QString WindowsFixture::pageText(DocumentWindow *window) {
    return TestSupport::runScript(previewOf(window)->page(), "document.querySelector('article').innerText").toString();
}

// Message texts in the order the fake lists them; an empty list means no alert was shown.
QStringList WindowsFixture::alertMessages() const {
    QStringList out;
    for (const auto &shown : alerts->shown())
        out.append(shown.request.messageText);
    return out;
}
