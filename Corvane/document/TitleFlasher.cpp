/*
 * Puts a short text in a window's title and brings the document's title back when a single-shot
 * timer runs out. Both texts go through the same marking step before they reach the window, and
 * the document's title is held here in the meantime, so a change during a flash is kept and
 * appears at its end.
 */
#include "document/TitleFlasher.h"

namespace {
const QString kPlaceholder = QStringLiteral("[*]");
}

TitleFlasher *TitleFlasher::forWindow(QWidget *window) {
    if (auto *existing = window->findChild<TitleFlasher *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TitleFlasher(window);
}

QString TitleFlasher::markedTitle(const QString &text) {
    QString title = text;
    // The text's own marks are doubled before the real one is appended: "a[*]b" becomes
    // "a[*][*]b[*]".
    title.replace(kPlaceholder, kPlaceholder + kPlaceholder);
    return title + kPlaceholder;
}

TitleFlasher::TitleFlasher(QWidget *window) : QObject(window), m_window(window), m_documentTitle(window->windowTitle()) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(flashMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { show(m_documentTitle); });
    show(m_documentTitle);
}

void TitleFlasher::show(const QString &text) {
    if (m_window)
        m_window->setWindowTitle(markedTitle(text));
}

void TitleFlasher::flash(const QString &text) {
    // A title set on the window directly since is the document's title.
    if (!m_timer.isActive() && m_window && m_window->windowTitle() != markedTitle(m_documentTitle))
        m_documentTitle = m_window->windowTitle();
    show(text);
    // Starting a running timer begins its interval again.
    m_timer.start();
}

void TitleFlasher::setDocumentTitle(const QString &title) {
    m_documentTitle = title;
    if (!m_timer.isActive())
        show(title);
}
