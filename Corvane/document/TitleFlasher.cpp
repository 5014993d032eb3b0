/*
 * Swaps a window's title for a short text and puts the document's title back when a single-shot
 * timer fires.
 */
#include "TitleFlasher.h"

TitleFlasher *TitleFlasher::forWindow(QWidget *window) {
    if (auto *existing = window->findChild<TitleFlasher *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TitleFlasher(window);
}

TitleFlasher::TitleFlasher(QWidget *window) : QObject(window), m_window(window), m_documentTitle(window->windowTitle()) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(flashMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_window)
            m_window->setWindowTitle(m_documentTitle);
    });
}

void TitleFlasher::flash(const QString &text) {
    // Reads the window's title only when no flash is running; during one it would pick up the
    // confirmation and later restore that.
    if (!m_timer.isActive() && m_window)
        m_documentTitle = m_window->windowTitle();
    if (m_window)
        m_window->setWindowTitle(text);
    m_timer.start();
}

void TitleFlasher::setDocumentTitle(const QString &title) {
    m_documentTitle = title;
    if (!m_timer.isActive() && m_window)
        m_window->setWindowTitle(title);
}
