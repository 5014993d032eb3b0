#pragma once

#include "PreviewLinkPolicy.h"
#include "desktop/Clipboard.h"
#include "desktop/SystemBeep.h"
#include "web/HardenedPage.h"
#include "web/PageAppearance.h"
#include "web/PreviewingController.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

// The previewer's controller: reads the file as UTF-8, renders it with no customization and
// shows the page with the file's folder as base; an unreadable file gets a one-line error page.
// Wikilinks open the linked note in the same preview; every other link is ignored.
class PreviewViewController : public QObject, public Platform::PreviewingController {
    Q_OBJECT
public:
    PreviewViewController(std::shared_ptr<Platform::SystemBeep> beep, Platform::PageAppearance appearance,
                          std::shared_ptr<Platform::Clipboard> clipboard, QObject *parent = nullptr);
    ~PreviewViewController() override;

    QWidget *view() override;
    void preparePreviewOfFile(const QUrl &fileUrl, std::function<void(std::optional<QString> error)> completion) override;

    // Absent until the view is loaded.
    QWebEngineView *webView() const { return m_webView; }
    Platform::HardenedPage *page() const { return m_page; }
    // Folder of the document now shown; wikilinks are resolved in it.
    const std::optional<QString> &currentDirectory() const { return m_currentDirectory; }

    // The error page for a file that cannot be read.
    static QString errorPage(const QUrl &fileUrl);
    // The background of the previewer's pages (the page template's own palette), which the view
    // shows from the start, before the page's first paint.
    static QColor pageBackground(Platform::PageAppearance appearance);

private:
    void loadView();
    void showPage(const QString &html, const QString &folder);
    bool decideNavigation(const QUrl &url, QWebEnginePage::NavigationType type);
    void onLinkActivated(const QString &href);
    void openWikilink(const QString &href);

    std::shared_ptr<Platform::SystemBeep> m_beep;
    Platform::PageAppearance m_appearance;
    std::shared_ptr<Platform::Clipboard> m_clipboard;
    QPointer<QWebEngineView> m_webView;
    QPointer<Platform::HardenedPage> m_page;
    std::optional<QString> m_currentDirectory;
};
