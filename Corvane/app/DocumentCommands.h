#pragma once

#include "DocumentExporting.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class DocumentWindow;
class MarkdownPreviewWindowController;
class QWidget;

// What the menus' document commands act on: the key window when it is a document window, and
// nothing, silently, otherwise (the welcome and settings windows included).
class DocumentCommands {
public:
    DocumentCommands() = delete;

    // The window a command was chosen in: the owner of the menu bar while one of its items
    // runs (the application's active window is stale or absent without a window manager).
    class CommandWindow {
    public:
        explicit CommandWindow(QWidget *window);
        ~CommandWindow();
        CommandWindow(const CommandWindow &) = delete;
        CommandWindow &operator=(const CommandWindow &) = delete;

    private:
        QWidget *m_previous;
    };
    // The window of the running menu command, else the application's active window.
    static QWidget *keyWindow();
    // The key window when it is a document window.
    static DocumentWindow *keyDocumentWindow();
    // The welcome window, known by its type (its title "Corvane" is also every new window's).
    static bool isWelcomeWindow(const QWidget *window);

    static void save();
    // Closes the key window (a document window with unsaved edits asks first).
    static void close();
    static void exportPDF();
    static void exportUsing(const std::shared_ptr<DocumentExporting> &exporter);
    static void copyRenderedHTML();
    // The editor's find in Split and Source, the preview's in Read; nothing over the PDF preview.
    static void find();

    // A new document window; the welcome window closes when it was the key window.
    static void newDocument(MarkdownPreviewWindowController &windows);
    // The open panel; a chosen file that opens replaces the welcome window when it was key.
    static void openDocument(MarkdownPreviewWindowController &windows);

    // Quit: every window with unsaved edits asks first (Cancel stops the quit); then the windows
    // close and quitNow runs.
    static void quit(MarkdownPreviewWindowController &windows, std::function<void()> quitNow);
    // Logout: asks as Quit does and waits for the answers, since the session manager wants them
    // before its request returns. True when the session may end; the windows stay open, so a
    // logout cancelled elsewhere loses nothing.
    static bool confirmLogout(MarkdownPreviewWindowController &windows);

    // The registered exporters the Export submenu offers, in registration order: every one but
    // those writing PDF, which "Export PDF…" reaches through the PDF preview.
    static QList<std::shared_ptr<DocumentExporting>> menuExporters();
    // "Export as Word Document…".
    static QString exportTitle(const DocumentExporting &exporter);
};
