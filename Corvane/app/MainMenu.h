#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class ActionRegistry;
class MarkdownPreviewWindowController;
class QMenu;
class QMenuBar;
class QWidget;
class RecentMarkdownStore;

// The main menu every window carries on Linux (File, Edit, Workspace, Help), built from the
// action registry and rebuilt on its revision, on a change of the recent documents and on a
// change of the extension registry. The Open Recent and Export submenus are also rebuilt each
// time they open, so an exporter installed at run time is offered at once.
class MainMenu : public QObject {
    Q_OBJECT
public:
    static constexpr const char *saveId = "file.save";
    static constexpr const char *closeId = "file.close";
    static constexpr const char *exportPDFId = "file.exportPDF";
    static constexpr const char *copyRenderedHTMLId = "edit.copyRenderedHTML";
    static constexpr const char *findId = "edit.find";
    static constexpr const char *undoId = "edit.undo";
    static constexpr const char *redoId = "edit.redo";
    static constexpr const char *cutId = "edit.cut";
    static constexpr const char *copyId = "edit.copy";
    static constexpr const char *pasteId = "edit.paste";
    static constexpr const char *selectAllId = "edit.selectAll";
    static constexpr const char *openWorkspaceId = "workspace.open";

    MainMenu(ActionRegistry &registry, RecentMarkdownStore &recents, MarkdownPreviewWindowController &windows,
             QObject *parent = nullptr);

    // Registers the document, edit and workspace commands in the registry.
    void registerCommands();

    // What "Open Workspace…" calls; the workspace window fills it (until then it does nothing).
    std::function<void()> openWorkspace;

    // Gives the window its menu bar: a main window's own, else the top of its layout.
    QMenuBar *attach(QWidget *window);
    // For a window without the menu bar (settings, workspace): the application's keys of the main
    // menu (New Document, Open Markdown…, Settings…, Quit) act there too, once per window.
    void attachShortcuts(QWidget *window);

    // "No Recent Documents", or one item per file (newest first), a divider and "Clear Menu".
    static void fillRecentMenu(QMenu *menu, RecentMarkdownStore &recents,
                               const std::function<void(const QUrl &file)> &open);
    // One "Export as …" item per offered exporter.
    static void fillExportMenu(QMenu *menu);

private:
    void build(QMenuBar *bar);
    void fillFileMenu(QMenu *menu);
    void fillEditMenu(QMenu *menu);
    void fillWorkspaceMenu(QMenu *menu);
    // Items of the registry's actions that run with the menu's window as the command window.
    void fillMenu(QMenu *menu, const QStringList &ids);
    void addItem(QMenu *menu, const QString &id);

    ActionRegistry &m_registry;
    RecentMarkdownStore &m_recents;
    MarkdownPreviewWindowController &m_windows;
};
