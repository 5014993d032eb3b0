/*
 * Puts an icon with a menu in the system tray. The menu is made from a fixed list of ids, each
 * giving a divider, the hotkey status line, an item defined here or one from the registry. A
 * registry change rebuilds the whole menu later from the event loop, while a change of the hotkey
 * settings only rewrites the status line's text in place. The menu is built and kept current even
 * where there is no tray to show it.
 */
#include "app/MenuBarView.h"

#include "app/AboutPanel.h"
#include "app/ActionRegistry.h"
#include "app/ShellActions.h"
#include "app/UpdaterController.h"
#include "appearance/SystemImage.h"
#include "document/MarkdownPreviewWindowController.h"
#include "foundation/UserDefaults.h"
#include "settings/ScratchpadHotKeyOption.h"

#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {

using ScratchpadHotKeyOptions::enabledKey;
using ScratchpadHotKeyOptions::hotKeyKey;
using ScratchpadHotKeyOptions::statusKey;

// The menu's order; an empty id is a divider, "status" the key's status line.
const QStringList &layout() {
    static const QStringList ids = {ShellCommands::newDocumentId, ShellCommands::openScratchpadId,
                                    QStringLiteral("status"), QString(), ShellCommands::openDocumentId, QString(),
                                    ShellCommands::settingsId, ShellCommands::aboutId,
                                    ShellCommands::checkForUpdatesId, QString(), ShellCommands::quitId};
    return ids;
}

} // namespace

MenuBarView::MenuBarView(ActionRegistry &registry, Platform::UserDefaults &defaults, UpdaterController *updater,
                         MarkdownPreviewWindowController &windows, std::shared_ptr<Platform::Alerts> alerts,
                         QObject *parent)
    : QObject(parent), m_registry(registry), m_defaults(defaults), m_updater(updater), m_windows(windows),
      m_alerts(std::move(alerts)), m_menu(std::make_unique<QMenu>()) {
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    rebuild();
    // Queued: a change made by one of the menu's own items (the update check disabling itself)
    // must not delete that item while it is being triggered.
    connect(&m_registry, &ActionRegistry::revisionChanged, this, &MenuBarView::rebuild, Qt::QueuedConnection);
    // These three keys are the ones hotKeyStatusText() reads, so a new setting used there must be
    // added here too.
    connect(&m_defaults, &Platform::UserDefaults::changed, this, [this](const QString &key) {
        if ((key == enabledKey || key == hotKeyKey || key == statusKey) && m_status)
            m_status->setText(hotKeyStatusText());
    });
    // Menus exported over D-Bus may never say they are about to show: the registry follows the
    // updater's signal too (see ShellCommands).
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarView::refreshCheckEnabled);

    // Asked once, at construction: a tray that appears later gets no icon from this object.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setToolTip(QStringLiteral("Corvane"));
        // The drawn badge is the fallback for an icon theme that has no such icon.
        m_tray->setIcon(QIcon::fromTheme(QStringLiteral("text-markdown"), trayImage()));
        m_tray->setContextMenu(m_menu.get());
        // The menu drops down on a plain click too.
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_menu->popup(QCursor::pos());
        });
        m_tray->show();
    }
}

QIcon MenuBarView::trayImage() {
    using Role = CorvaneAppearance::Role;
    const auto light = [](Role role) { return CorvaneAppearance::color(role, CorvaneAppearance::Appearance::light); };
    QIcon icon;
    // Each size is drawn on its own, so the one-pixel border is not blurred by scaling.
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the border fills whole pixels: at 16 the outline runs
        // from 0.5 to 15.5 and its stroke covers 0 to 16.
        const QRectF badge = QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(light(Role::muted), 1));
        painter.setBrush(light(Role::paper));
        painter.drawRoundedRect(badge, side * 0.22, side * 0.22);
        // At side 32 the inset is 5.12, which leaves the 31-wide badge a symbol of 20.76.
        const qreal inset = side * 0.16;
        SystemImage::paint(painter, QStringLiteral("doc.text.magnifyingglass"), badge.adjusted(inset, inset, -inset, -inset),
                           light(Role::ink));
        // The painter has to release the pixmap before the icon takes its copy.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

MenuBarView::~MenuBarView() {
    // The tray icon is a child object, deleted only after the members, so it would briefly keep a
    // pointer to a menu already destroyed.
    if (m_tray)
        m_tray->setContextMenu(nullptr);
}

QString MenuBarView::hotKeyStatusText() const {
    // Off is tested first, so a leftover "unavailable" status does not show while the hotkey is
    // disabled.
    if (!m_defaults.boolForKey(enabledKey))
        return tr("Scratchpad Hotkey: Off");
    if (m_defaults.stringForKey(statusKey) == QStringLiteral("unavailable"))
        return tr("Scratchpad Hotkey: Unavailable");
    const ScratchpadHotKeyOption option = ScratchpadHotKeyOptions::fromText(m_defaults.stringForKey(hotKeyKey));
    return tr("Scratchpad Hotkey: %1")
        .arg(ScratchpadHotKeyOptions::keySequence(option).toString(QKeySequence::NativeText));
}

// Without an updater the command keeps the state it has in the registry. A change returns through
// revisionChanged and the queued rebuild.
void MenuBarView::refreshCheckEnabled() {
    if (m_updater)
        m_registry.setEnabled(ShellCommands::checkForUpdatesId, m_updater->canCheckForUpdates());
}

// Commands listed here take precedence over registry entries with the same id, and their text, key
// and code do not follow the registry. Null tells rebuild() to ask the registry instead.
QAction *MenuBarView::makeOwnItem(const QString &id) {
    struct Own {
        const char *id;
        QString text;
        QKeySequence shortcut;
        std::function<void()> perform;
    };
    const Own own[] = {
        {ShellCommands::newDocumentId, tr("New Document"), QKeySequence(Qt::CTRL | Qt::Key_N),
         [this] { m_windows.newDocument(); }},
        {ShellCommands::openDocumentId, tr("Open Markdown…"), QKeySequence(Qt::CTRL | Qt::Key_O),
         [this] { m_windows.openDocument(nullptr); }},
        {ShellCommands::aboutId, tr("About Corvane"), {}, [this] {
             if (m_alerts)
                 AboutPanel::show(*m_alerts);
         }},
    };
    for (const Own &o : own) {
        if (id != QLatin1String(o.id))
            continue;
        auto *item = new QAction(o.text, m_menu.get());
        item->setObjectName(id);
        item->setShortcut(o.shortcut);
        connect(item, &QAction::triggered, this, o.perform);
        return item;
    }
    return nullptr;
}

void MenuBarView::rebuild() {
    m_menu->clear();
    // clear() has just deleted the old status item, which the menu owned, so the pointer must not
    // survive it.
    m_status = nullptr;
    for (const QString &id : layout()) {
        if (id.isEmpty()) {
            m_menu->addSeparator();
        } else if (id == QLatin1String("status")) {
            // Informational: a disabled item, since exported tray menus cannot style single items.
            m_status = m_menu->addAction(hotKeyStatusText());
            m_status->setObjectName(QStringLiteral("hotKeyStatus"));
            m_status->setEnabled(false);
        } else {
            QAction *item = makeOwnItem(id);
            if (!item)
                item = m_registry.makeMenuAction(id, m_menu.get());
            // An id known neither here nor to the registry simply leaves no item.
            if (item)
                m_menu->addAction(item);
        }
    }
}
