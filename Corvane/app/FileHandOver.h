#pragma once

#include "document/MarkdownPreviewWindowController.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

// One hand-over of files (the command line, or a later start over D-Bus): the Markdown files open
// one per turn of the event loop, so the program answers between them however many there are;
// the ones that cannot be opened are told in one alert at the end. Lives as a child of the window
// controller and goes when it is done.
class FileHandOver : public QObject {
    Q_OBJECT
public:
    // done is called with how many windows opened, after the alert (if any) was shown.
    static void start(MarkdownPreviewWindowController &windows, QList<QUrl> urls, std::function<void(int opened)> done);

private:
    FileHandOver(MarkdownPreviewWindowController &windows, QList<QUrl> urls, std::function<void(int)> done);
    void next();

    MarkdownPreviewWindowController &m_windows;
    QList<QUrl> m_urls;
    std::function<void(int)> m_done;
    qsizetype m_next = 0;
    int m_opened = 0;
    QList<MarkdownPreviewWindowController::OpenFailure> m_failures;
};
