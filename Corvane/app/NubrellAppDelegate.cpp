/*
 * Turns launch and file hand-over into calls on the hot-key callback and the window controller.
 */
#include "NubrellAppDelegate.h"

#include "MarkdownPreviewWindowController.h"

NubrellAppDelegate::NubrellAppDelegate(MarkdownPreviewWindowController &windows, std::function<void()> startHotKey)
    : m_windows(windows), m_startHotKey(std::move(startHotKey)) {}

void NubrellAppDelegate::applicationDidFinishLaunching() {
    if (m_startHotKey)
        m_startHotKey();
}

int NubrellAppDelegate::open(const QList<QUrl> &urls) {
    int opened = 0;
    for (const QUrl &url : urls) {
        // The checks run left to right, so a URL that is not a local Markdown file never reaches
        // the window controller.
        if (url.isLocalFile() && MarkdownPreviewWindowController::hasMarkdownExtension(url.toLocalFile()) &&
            m_windows.open(url, true))
            ++opened;
    }
    return opened;
}
