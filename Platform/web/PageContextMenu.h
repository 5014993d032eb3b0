#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QPoint;
class QUrl;
class QWebEngineView;

namespace Platform {

class HardenedPage;

// A page view's context menu with only what works in a preview: Copy (with a selection), Copy
// Link Address (on a link; a page-scheme link as the file it stands for) and Select All. The
// engine's own menu offers Back, Save page, View source and the like, which do nothing here.
class PageContextMenu : public QObject {
    Q_OBJECT
public:
    // Takes over `view`'s context menu; `copyText` puts a text on the clipboard. A child of the view.
    PageContextMenu(QWebEngineView *view, HardenedPage *page, std::function<void(const QString &)> copyText);

    // The menu now open, if any (object name "pageContextMenu").
    QMenu *openMenu() const { return m_menu; }

private:
    void show(const QPoint &position);
    QString linkText(const QUrl &url) const;

    QWebEngineView *m_view;
    QPointer<HardenedPage> m_page;
    std::function<void(const QString &)> m_copyText;
    QPointer<QMenu> m_menu;
};

} // namespace Platform
