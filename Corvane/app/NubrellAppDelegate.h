#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class MarkdownPreviewWindowController;

// What the application does when it has started and when it is handed files: it starts the
// scratchpad key, never opens an untitled document, and opens each handed file that has a
// Markdown extension in a document window (others are skipped without a message), one at a time
// with the event loop turning between them, the failures told in one alert.
class NubrellAppDelegate {
public:
    NubrellAppDelegate(MarkdownPreviewWindowController &windows, std::function<void()> startHotKey);

    void applicationDidFinishLaunching();
    static bool applicationShouldOpenUntitledFile() { return false; }
    // Returns at once; done is called with how many windows opened once all were tried.
    void open(const QList<QUrl> &urls, std::function<void(int opened)> done = {});

private:
    MarkdownPreviewWindowController &m_windows;
    std::function<void()> m_startHotKey;
};
