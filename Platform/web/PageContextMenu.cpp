/*
 * Replaces a web view's context menu with a small one built anew for each request. The view's
 * signal leads to show(), which reads the engine's last request and adds the entries that fit the
 * selection and the link, with linkText() giving the text to copy. The actions that drive the page
 * hold a guarded pointer, since the page may be gone when one is chosen.
 */
#include "web/PageContextMenu.h"

#include "web/HardenedPage.h"
#include "web/PageLoader.h"

#include <QMenu>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

namespace Platform {

PageContextMenu::PageContextMenu(QWebEngineView *view, HardenedPage *page, std::function<void(const QString &)> copyText)
    : QObject(view), m_view(view), m_page(page), m_copyText(std::move(copyText)) {
    // The view emits customContextMenuRequested only under this policy, so the connection below
    // depends on it.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &PageContextMenu::show);
}

QString PageContextMenu::linkText(const QUrl &url) const {
    const PageTarget target = m_page->loader()->mapping().classify(url);
    switch (target.kind) {
    case PageTarget::Kind::file: return target.url.toString(QUrl::FullyEncoded);
    case PageTarget::Kind::thisPage: return url.hasFragment() ? QLatin1Char('#') + url.fragment(QUrl::FullyEncoded) : QString();
    case PageTarget::Kind::absent: return QString();
    case PageTarget::Kind::other: break;
    }
    return url.toString(QUrl::FullyEncoded);
}

void PageContextMenu::show(const QPoint &position) {
    QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
    if (!request || !m_page)
        return;
    // Closing also deletes the earlier menu, as it carries WA_DeleteOnClose, so menus do not pile
    // up under the view.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(m_view);
    menu->setObjectName(QStringLiteral("pageContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!request->selectedText().isEmpty()) {
        QAction *copy = menu->addAction(tr("Copy"), this, [page = m_page] {
            if (page)
                page->triggerAction(QWebEnginePage::Copy);
        });
        copy->setObjectName(QStringLiteral("copyAction"));
    }
    const QString link = request->linkUrl().isValid() ? linkText(request->linkUrl()) : QString();
    if (!link.isEmpty()) {
        // The text is captured by value, so what is copied is the link as it was when the menu
        // opened.
        QAction *copyLink = menu->addAction(tr("Copy Link Address"), this, [this, link] { m_copyText(link); });
        copyLink->setObjectName(QStringLiteral("copyLinkAction"));
    }
    QAction *selectAll = menu->addAction(tr("Select All"), this, [page = m_page] {
        if (page)
            page->triggerAction(QWebEnginePage::SelectAll);
    });
    selectAll->setObjectName(QStringLiteral("selectAllAction"));
    m_menu = menu;
    // popup() returns at once, unlike exec(), so the menu has to live on the heap beyond this
    // function.
    menu->popup(m_view->mapToGlobal(position));
}

} // namespace Platform
