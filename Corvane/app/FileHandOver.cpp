/*
 * Opens a list of files through a step that queues itself again with a zero timer after each one,
 * keeping its position, count and failures in the object between turns.
 */
#include "app/FileHandOver.h"

#include <QTimer>

void FileHandOver::start(MarkdownPreviewWindowController &windows, QList<QUrl> urls, std::function<void(int)> done) {
    auto *handOver = new FileHandOver(windows, std::move(urls), std::move(done));
    // The first step is queued too, so start() returns before a file opens or done runs.
    QTimer::singleShot(0, handOver, &FileHandOver::next);
}

FileHandOver::FileHandOver(MarkdownPreviewWindowController &windows, QList<QUrl> urls, std::function<void(int)> done)
    : QObject(&windows), m_windows(windows), m_urls(std::move(urls)), m_done(std::move(done)) {}

void FileHandOver::next() {
    // Files without a Markdown extension are skipped without a message (and without a turn).
    while (m_next < m_urls.size()) {
        const QUrl url = m_urls[m_next++];
        if (!url.isLocalFile() || !MarkdownPreviewWindowController::hasMarkdownExtension(url.toLocalFile()))
            continue;
        if (const auto failure = m_windows.openReportingFailure(url))
            m_failures.append(*failure);
        else
            ++m_opened;
        // Bound to this object, so a pending step is dropped when the controller is destroyed with
        // its children.
        QTimer::singleShot(0, this, &FileHandOver::next);
        return;
    }
    m_windows.showOpenErrors(m_failures);
    if (m_done)
        m_done(m_opened);
    deleteLater();
}
