/*
 * Passes the two launch events on: the start runs the hot key callback, if there is one, and files
 * go to FileHandOver with the window controller.
 */
#include "app/NubrellAppDelegate.h"

#include "app/FileHandOver.h"
#include "document/MarkdownPreviewWindowController.h"

NubrellAppDelegate::NubrellAppDelegate(MarkdownPreviewWindowController &windows, std::function<void()> startHotKey)
    : m_windows(windows), m_startHotKey(std::move(startHotKey)) {}

void NubrellAppDelegate::applicationDidFinishLaunching() {
    if (m_startHotKey)
        m_startHotKey();
}

void NubrellAppDelegate::open(const QList<QUrl> &urls, std::function<void(int)> done) {
    FileHandOver::start(m_windows, urls, std::move(done));
}
