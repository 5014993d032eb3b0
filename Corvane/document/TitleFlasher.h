#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <QWidget>

// Short confirmations of document commands ("✓ Saved", "✓ HTML Copied", "✓ Exported") shown in
// place of a window's title for 0.8 s. One flasher per window keeps the document's own title:
// a flash during a flash restarts the timer, and the end of a flash always restores the
// document's title, never another confirmation. Every title it shows ends in Qt's modified
// mark placeholder, so the window's modified state shows after it.
class TitleFlasher : public QObject {
    Q_OBJECT
public:
    static constexpr int flashMs = 800;

    // The window's flasher, made on first use as a child of the window.
    static TitleFlasher *forWindow(QWidget *window);
    // The window title showing the text as it is, then the modified mark: a "[*]" of the text's
    // own is doubled, which Qt shows as one "[*]".
    static QString markedTitle(const QString &text);

    void flash(const QString &text);
    // The document's own title; shown at once unless a confirmation is showing.
    void setDocumentTitle(const QString &title);
    QString documentTitle() const { return m_documentTitle; }
    bool isFlashing() const { return m_timer.isActive(); }
    // How long a confirmation shows: flashMs, unless a test shortens it.
    void setFlashDuration(std::chrono::milliseconds duration) { m_timer.setInterval(duration); }
    // What is left of the confirmation showing (-1 when none shows).
    int remainingFlashMs() const { return m_timer.remainingTime(); }

private:
    explicit TitleFlasher(QWidget *window);
    void show(const QString &text);

    QPointer<QWidget> m_window;
    QString m_documentTitle;
    QTimer m_timer;
};
