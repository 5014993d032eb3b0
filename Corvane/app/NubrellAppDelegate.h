#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class MarkdownPreviewWindowController;

// What the application does when it has started and when it is handed files: it starts the
// scratchpad key, never opens an untitled document, and opens each handed file that has a
// Markdown extension in a document window (others are skipped without a message).
class NubrellAppDelegate {
public:
    NubrellAppDelegate(MarkdownPreviewWindowController &windows, std::function<void()> startHotKey);

    void applicationDidFinishLaunching();
    static bool applicationShouldOpenUntitledFile() { return false; }
    // Returns how many windows opened.
    int open(const QList<QUrl> &urls);

private:
    MarkdownPreviewWindowController &m_windows;
    std::function<void()> m_startHotKey;
};
