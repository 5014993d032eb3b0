/*
 * Builds the menu bars out of registry commands and keeps them current. attach() fills a bar
 * through build() and runs build() again on three change signals, replacing the bar's whole
 * content. A registry item keeps only the command's id and its window; when chosen, it sets that
 * window as the CommandWindow and triggers the id, which is how DocumentCommands finds its target.
 * attachShortcuts() copies text and keys just once, so the commands it uses must be in the
 * registry before it is called.
 */
#include "app/MainMenu.h"

#include "NubrellExtensionRegistry.h"
#include "NubrellExtensionRuntimeState.h"
#include "app/ActionRegistry.h"
#include "app/DocumentCommands.h"
#include "app/ShellActions.h"
#include "bootstrap/OptionalFeatureServices.h"
#include "desktop/PlainText.h"
#include "document/MarkdownPreviewWindowController.h"
#include "recents/RecentMarkdownStore.h"
#include "welcome/WelcomeWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QWebEngineView>

namespace {

QString text(const char *source) { return QCoreApplication::translate("MainMenu", source); }

// The edit commands act on the focused text field, editor or page.
void performEdit(const char *method, QWebEnginePage::WebAction pageAction) {
    // Focus inside a web view can sit on an inner child widget, so the parents are searched for
    // the view before the focused widget itself is tried.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QWebEngineView *>(w)) {
            view->page()->triggerAction(pageAction);
            return;
        }
    }
    // Text widgets share these slot names but no common base class, so the slot is found by name.
    // The lookup needs the signature, "undo()", while the invocation takes the bare name, "undo".
    // A focused widget without such a method, a button for instance, is left alone.
    const QByteArray signature = QByteArray(method) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, method);
}

// The window whose menu bar holds the menu (a menu is a window of its own).
QWidget *ownerWindow(QWidget *menu) {
    // Climbs from a submenu through its parent menus, for example exportMenu, fileMenu, then the
    // menu bar, whose window() is the answer. The result is null for a menu with no other widget
    // above it.
    QWidget *w = menu;
    while (qobject_cast<QMenu *>(w))
        w = w->parentWidget();
    return w ? w->window() : nullptr;
}

// Menu texts treat "&" as a mnemonic marker; a file name shows it as itself.
QString plainMenuText(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

} // namespace

MainMenu::MainMenu(ActionRegistry &registry, RecentMarkdownStore &recents, MarkdownPreviewWindowController &windows,
                   QObject *parent)
    : QObject(parent), m_registry(registry), m_recents(recents), m_windows(windows) {}

// Edit commands name both a slot and a web page action, because which of the two applies is known
// only from the focus at the time of the command.
void MainMenu::registerCommands() {
    m_registry.set({saveId, text("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [] { DocumentCommands::save(); }});
    m_registry.set({closeId, text("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), [] { DocumentCommands::close(); }});
    m_registry.set({exportPDFId, text("Export PDF…"), {}, [] { DocumentCommands::exportPDF(); }});
    m_registry.set({copyRenderedHTMLId, text("Copy Rendered HTML"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                    [] { DocumentCommands::copyRenderedHTML(); }});
    m_registry.set({findId, text("Find…"), QKeySequence(Qt::CTRL | Qt::Key_F), [] { DocumentCommands::find(); }});
    m_registry.set({undoId, text("Undo"), QKeySequence::Undo, [] { performEdit("undo", QWebEnginePage::Undo); }});
    m_registry.set({redoId, text("Redo"), QKeySequence::Redo, [] { performEdit("redo", QWebEnginePage::Redo); }});
    m_registry.set({cutId, text("Cut"), QKeySequence::Cut, [] { performEdit("cut", QWebEnginePage::Cut); }});
    m_registry.set({copyId, text("Copy"), QKeySequence::Copy, [] { performEdit("copy", QWebEnginePage::Copy); }});
    m_registry.set({pasteId, text("Paste"), QKeySequence::Paste, [] { performEdit("paste", QWebEnginePage::Paste); }});
    m_registry.set({selectAllId, text("Select All"), QKeySequence::SelectAll,
                    [] { performEdit("selectAll", QWebEnginePage::SelectAll); }});
    // The registry is a separate object and may outlive this one, hence the guard. openWorkspace
    // is read when the command runs, so it can be assigned after registration.
    const QPointer<MainMenu> self(this);
    m_registry.set({openWorkspaceId, QCoreApplication::translate("Kesto", "Open Workspace…"),
                    QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), [self] {
                        if (self && self->openWorkspace)
                            self->openWorkspace();
                    }});
}

QMenuBar *MainMenu::attach(QWidget *window) {
    QMenuBar *bar = nullptr;
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        bar = new QMenuBar(main);
        main->setMenuBar(bar);
    } else if (auto *welcome = qobject_cast<WelcomeWindow *>(window)) {
        bar = new QMenuBar(welcome);
        // The menu's "Open Markdown…" now carries the window's own Ctrl+O; two shortcuts on one
        // key would leave both ambiguous and neither would fire.
        const QKeySequence open(Qt::CTRL | Qt::Key_O);
        for (QShortcut *own : welcome->findChildren<QShortcut *>()) {
            if (own->key() == open)
                own->setEnabled(false);
        }
    } else {
        // With no layout the bar is merely a child of the window, and nothing here positions it.
        bar = new QMenuBar(window);
        if (QLayout *layout = window->layout())
            layout->setMenuBar(bar);
    }
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    build(bar);
    // The welcome window adds the bar's height to its content's size: measured once it is filled.
    if (auto *welcome = qobject_cast<WelcomeWindow *>(window))
        welcome->setMenuBar(bar);
    // The bar is the context of the connections below, so they end with it. The lambda also holds
    // this object unguarded, so the MainMenu must outlive the bars it has attached.
    const QPointer<QMenuBar> guarded(bar);
    const auto rebuild = [this, guarded] {
        if (guarded)
            build(guarded);
    };
    connect(&m_registry, &ActionRegistry::revisionChanged, bar, rebuild);
    connect(&m_recents, &RecentMarkdownStore::urlsChanged, bar, rebuild);
    connect(&NubrellExtensionRegistry::runtimeState(), &NubrellExtensionRuntimeState::revisionChanged, bar, rebuild);
    return bar;
}

void MainMenu::attachShortcuts(QWidget *window) {
    // The mark is kept on the window itself. A second set of actions with the same keys would make
    // each key ambiguous, and neither action would fire.
    if (window->property("corvaneMainMenuKeys").toBool())
        return;
    window->setProperty("corvaneMainMenuKeys", true);
    for (const char *id : {ShellCommands::newDocumentId, ShellCommands::openDocumentId, ShellCommands::settingsId,
                           ShellCommands::quitId}) {
        const std::optional<ActionRegistry::Action> action = m_registry.action(QString::fromLatin1(id));
        // A command that is missing or has no key now is skipped for good: the window is already
        // marked, so a later call returns early.
        if (!action || action->shortcut.isEmpty())
            continue;
        auto *key = new QAction(action->text, window);
        key->setObjectName(QString::fromLatin1(id));
        // The key is a snapshot: unlike a menu bar, this action does not follow a later change of
        // the shortcut in the registry. The command's code is still looked up by id when it is
        // triggered.
        key->setShortcut(action->shortcut);
        key->setShortcutContext(Qt::WindowShortcut);
        const QPointer<ActionRegistry> registry(&m_registry);
        const QPointer<QWidget> scope(window);
        const QString command = QString::fromLatin1(id);
        connect(key, &QAction::triggered, window, [registry, scope, command] {
            // Makes this window the key window while the command runs, so that it does not depend
            // on which window the application thinks is active.
            const DocumentCommands::CommandWindow commandWindow(scope);
            if (registry)
                registry->trigger(command);
        });
        window->addAction(key);
    }
}

namespace {

// Menus made by addMenu() belong to their parent, which clear() does not delete; the old ones
// go once the event that rebuilt them (perhaps one of their own items) is over.
void discardSubmenus(QWidget *owner) {
    // Direct children are enough here, since nested submenus are deleted along with their parents.
    for (QMenu *old : owner->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Until then they are no longer the window's menus.
        old->setObjectName(QString());
        // Names are blanked at every depth, so that a search by object name finds the new menu or
        // item and not one still waiting for deletion.
        for (QObject *inner : old->findChildren<QObject *>())
            inner->setObjectName(QString());
        old->deleteLater();
    }
}

} // namespace

void MainMenu::build(QMenuBar *bar) {
    // clear() takes the old menus' entries off the bar; the menu objects remain its children until
    // discardSubmenus() deals with them.
    bar->clear();
    discardSubmenus(bar);
    QMenu *file = bar->addMenu(text("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // Filled now and not just on opening: an item's shortcut works only while the item exists, so
    // Ctrl+S would otherwise be dead until the menu had been opened once.
    fillFileMenu(file);
    connect(file, &QMenu::aboutToShow, file, [this, file] { fillFileMenu(file); });

    QMenu *edit = bar->addMenu(text("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    // Has no refill on opening, as its contents come from the registry alone, whose revision
    // already rebuilds the bar.
    fillEditMenu(edit);

    QMenu *workspace = bar->addMenu(QCoreApplication::translate("Kesto", "&Workspace"));
    workspace->setObjectName(QStringLiteral("workspaceMenu"));
    fillWorkspaceMenu(workspace);
    connect(workspace, &QMenu::aboutToShow, workspace, [this, workspace] { fillWorkspaceMenu(workspace); });

    QMenu *help = bar->addMenu(text("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    fillMenu(help, {QString::fromLatin1(ShellCommands::checkForUpdatesId), QString(),
                               QString::fromLatin1(ShellCommands::aboutId)});
}

void MainMenu::fillFileMenu(QMenu *menu) {
    // Must come before the new submenus are added. Since clear() leaves the old ones as children,
    // each opening would otherwise leave another Open Recent and Export menu behind.
    discardSubmenus(menu);
    fillMenu(menu, {QString::fromLatin1(ShellCommands::newDocumentId), QString(),
                               QString::fromLatin1(ShellCommands::openDocumentId)});
    QMenu *recent = menu->addMenu(text("Open Recent"));
    recent->setObjectName(QStringLiteral("openRecentMenu"));
    MarkdownPreviewWindowController *windows = &m_windows;
    // Captures the controller and not this object, as copies of the function end up in the
    // connections of the recent items.
    const auto open = [windows](const QUrl &url) { windows->open(url, true); };
    fillRecentMenu(recent, m_recents, open);
    RecentMarkdownStore *recents = &m_recents;
    connect(recent, &QMenu::aboutToShow, recent, [recent, recents, open] { fillRecentMenu(recent, *recents, open); });

    menu->addSeparator();
    addItem(menu, QString::fromLatin1(saveId));
    menu->addSeparator();
    addItem(menu, QString::fromLatin1(exportPDFId));
    // With PDF exporters alone the list is empty and the submenu is left out altogether. Because
    // this is tested at each fill, the submenu appears once another exporter is registered and the
    // menu is refilled.
    if (!DocumentCommands::menuExporters().isEmpty()) {
        menu->addSeparator();
        QMenu *exports = menu->addMenu(text("Export"));
        exports->setObjectName(QStringLiteral("exportMenu"));
        fillExportMenu(exports);
        connect(exports, &QMenu::aboutToShow, exports, [exports] { fillExportMenu(exports); });
    }
    menu->addSeparator();
    addItem(menu, QString::fromLatin1(closeId));
    menu->addSeparator();
    for (const char *id : {ShellCommands::settingsId, ShellCommands::quitId})
        addItem(menu, QString::fromLatin1(id));
}

// The services are asked for at each fill, so features that arrive after the bar was built show up
// the next time the menu opens.
void MainMenu::fillWorkspaceMenu(QMenu *menu) {
    // The workspace needs the optional features; without them the menu says so and opens nothing.
    if (OptionalFeatureServices::shared()) {
        fillMenu(menu, {QString::fromLatin1(openWorkspaceId)});
        return;
    }
    menu->clear();
    QAction *unavailable = menu->addAction(QCoreApplication::translate("Kesto", "Workspace Features Unavailable"));
    unavailable->setObjectName(QStringLiteral("workspaceUnavailable"));
    unavailable->setEnabled(false);
}

// An unknown id adds nothing, but the separators around it stay.
void MainMenu::fillMenu(QMenu *menu, const QStringList &ids) {
    menu->clear();
    for (const QString &id : ids) {
        if (id.isEmpty())
            menu->addSeparator();
        else
            addItem(menu, id);
    }
}

void MainMenu::addItem(QMenu *menu, const QString &id) {
    // This is a copy: text, key and enabled state stay as they are now until the menu is filled
    // again.
    const std::optional<ActionRegistry::Action> action = m_registry.action(id);
    if (!action)
        return;
    // The menu has to be the parent, because QMenu::clear() deletes only the actions it owns;
    // otherwise each refill would leave the old items alive.
    auto *item = new QAction(action->text, menu);
    item->setObjectName(id);
    item->setShortcut(action->shortcut);
    item->setEnabled(action->enabled);
    const QPointer<ActionRegistry> registry(&m_registry);
    // Found while filling, when the menu already hangs below its bar. If the window is gone by the
    // time of the click, the pointer is null and keyWindow() uses the active window.
    const QPointer<QWidget> window(ownerWindow(menu));
    connect(item, &QAction::triggered, menu, [registry, window, id] {
        const DocumentCommands::CommandWindow scope(window);
        if (registry)
            registry->trigger(id);
    });
    menu->addAction(item);
}

void MainMenu::fillEditMenu(QMenu *menu) {
    fillMenu(menu, {QString::fromLatin1(undoId), QString::fromLatin1(redoId), QString(),
                               QString::fromLatin1(cutId), QString::fromLatin1(copyId), QString::fromLatin1(pasteId),
                               QString::fromLatin1(selectAllId), QString(), QString::fromLatin1(copyRenderedHTMLId),
                               QString(), QString::fromLatin1(findId)});
}

void MainMenu::fillRecentMenu(QMenu *menu, RecentMarkdownStore &recents,
                              const std::function<void(const QUrl &)> &open) {
    // Also drops the "No Recent Documents" line of an earlier fill, so the two forms of the menu
    // never mix.
    menu->clear();
    menu->setToolTipsVisible(true);
    const QList<QUrl> urls = recents.urls();
    if (urls.isEmpty()) {
        QAction *none = menu->addAction(text("No Recent Documents"));
        none->setObjectName(QStringLiteral("noRecentDocuments"));
        none->setEnabled(false);
        return;
    }
    for (const QUrl &url : urls) {
        // "R&D.md" is passed on as "R&&D.md" and so appears as "R&D.md", not with an underlined D.
        QAction *item = menu->addAction(plainMenuText(url.fileName()));
        item->setObjectName(url.path());
        // Files of one name in different folders look alike: the path shows on hover.
        item->setToolTip(Platform::PlainText::toolTip(url.toLocalFile()));
        item->setData(url);
        // The function is captured by value, since the reference passed in may be to a local of
        // the caller that is long gone when the item is clicked.
        connect(item, &QAction::triggered, menu, [open, url] { open(url); });
    }
    menu->addSeparator();
    QAction *clear = menu->addAction(text("Clear Menu"));
    clear->setObjectName(QStringLiteral("clearRecentDocuments"));
    RecentMarkdownStore *store = &recents;
    // Holds a plain pointer to the store, which therefore has to outlive the menu.
    connect(clear, &QAction::triggered, menu, [store] { store->clear(); });
}

void MainMenu::fillExportMenu(QMenu *menu) {
    menu->clear();
    const QList<std::shared_ptr<DocumentExporting>> exporters = DocumentCommands::menuExporters();
    // The position in the list is what an item remembers, so the menu is filled from the same
    // menuExporters() order that is used when the item is chosen.
    for (qsizetype i = 0; i < exporters.size(); ++i) {
        QAction *item = menu->addAction(plainMenuText(DocumentCommands::exportTitle(*exporters[i])));
        item->setObjectName(QStringLiteral("export.") + exporters[i]->format().identifier());
        // The exporter is looked up when chosen: the registry may have changed since.
        const QPointer<QWidget> window(ownerWindow(menu));
        connect(item, &QAction::triggered, menu, [i, window] {
            const DocumentCommands::CommandWindow scope(window);
            const auto current = DocumentCommands::menuExporters();
            // The list may have become shorter while the menu was open: with two exporters left,
            // the item at index 2 does nothing.
            if (i < current.size())
                DocumentCommands::exportUsing(current[i]);
        });
    }
}
