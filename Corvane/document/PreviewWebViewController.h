#pragma once

#include "RenderContext.h"
#include "RenderCustomizationProviding.h"
#include "document/DocumentServices.h"
#include "document/ReaderHeading.h"
#include "foundation/CancellationToken.h"
#include "web/PageAppearance.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QWebEngineView;
class SplitPaneHeader;

namespace Platform {
class HardenedPage;
}

// The preview pane of a document window: the page the rendering core makes from the editor's
// text, re-rendered 150 ms after the last edit. The text is read when the pause ends, the page is
// rendered off the main thread and shown on it: when only the article changed (same document,
// folder, appearance and page otherwise) the shown page stays and its article is replaced once
// the new one is drawn, else the new page is loaded. At most one update (render and showing) runs
// at a time: an edit made meanwhile waits as the one pending render (the newest wins) and starts
// when the running one ends; a render superseded before it ends is dropped. After each update of
// the current page its headings are read out of the page. A re-render of the same document keeps
// the reading position the reader last saw on the shown page; another document starts at the top.
class PreviewWebViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int pauseMs = 150;
    static constexpr int restoreSettleMs = 2000;
    static constexpr int loadGuardMs = 15000;

    PreviewWebViewController(DocumentServices services, QWidget *parent);
    ~PreviewWebViewController() override;

    // Folder against which the page resolves relative references; absent for an unsaved document.
    std::optional<QUrl> baseURL;
    // The Markdown file shown; it goes into the context of every render.
    std::optional<QUrl> sourceURL;
    // The headings of each newly loaded page (the first h1 and empty titles left out).
    std::function<void(const QList<ReaderHeading> &headings)> onHeadingsChange;
    // A link the user activated in the page, as the page reports it.
    std::function<void(const QString &href)> onLinkActivated;

    QWebEngineView *webView() const { return m_webView; }
    Platform::HardenedPage *page() const { return m_page; }
    SplitPaneHeader *header() const { return m_header; }

    // Replaces any pending render: after the pause (and once a running render has ended) the text
    // is read from the source, rendered with the first registered customization provider (none
    // when there is none or it throws) and the reader typography, and loaded with the base URL
    // (the stored one when absent).
    void render(std::function<QString()> text, const std::optional<QUrl> &baseURL = std::nullopt);
    void render(const QString &markdown, const std::optional<QUrl> &baseURL = std::nullopt);

    // The colour scheme pages are shown in; the current text re-renders in it when it changes.
    void setAppearance(Platform::PageAppearance appearance);
    Platform::PageAppearance appearance() const { return m_appearance; }

    void showFindPanel();
    // Finds the text forward, case-insensitively, wrapping; beeps when there is no match.
    void find(const QString &text);

    static QString headingsScript();

signals:
    // The page of the most recent render has loaded (before its scripts have settled), or its
    // article has been replaced (its render state final).
    void pageLoaded();

private:
    struct Pending {
        std::function<QString()> text;
        std::optional<QUrl> baseURL;
        RenderContext context;
    };
    static QCoro::Task<void> runRender(QPointer<PreviewWebViewController> self, quint64 generation, Pending pending,
                                       CancellationToken token);
    void startPendingRender();
    void onScrolled(const QPointF &position);
    void updateEnded();
    void loadPage(const QString &html, const std::optional<QUrl> &baseURL, const std::optional<QUrl> &document);
    void onPageLoadFinished(bool ok);
    void onArticleReplaced();
    void readHeadings();

    DocumentServices m_services;
    SplitPaneHeader *m_header;
    QWebEngineView *m_webView;
    Platform::HardenedPage *m_page;
    QTimer m_pause;
    std::optional<Pending> m_pending;
    // An update is on its way (provider, render and the load of its page); the pending one
    // waits for it.
    bool m_rendering = false;
    QTimer m_loadGuard;
    CancellationToken m_renderToken;
    // Advanced by every render(); a render whose number is no longer current stops, and the
    // headings of a page are reported only while no newer render has been asked for.
    quint64 m_generation = 0;
    quint64 m_pageGeneration = 0;
    Platform::PageAppearance m_appearance;
    // The document the shown page was rendered from.
    bool m_hasPage = false;
    std::optional<QUrl> m_shownDocument;
    // The text and base of the latest render asked for: an appearance change renders them again.
    std::function<QString()> m_currentText;
    std::optional<QUrl> m_currentBase;
    // Where the reader is on the shown page (CSS px), taken from its scroll events while it is
    // shown; a new page reports nothing here from its commit until its position is restored.
    qreal m_readingY = 0;
    bool m_trackingScroll = false;
    // Scroll offset (CSS px) to restore once the new page has loaded, taken when it commits.
    std::optional<qreal> m_restoreScrollY;
    bool m_restoreSameDocument = false;
    // After a restore, scroll events short of it are the new page's first frames or its growth
    // (diagrams, formulas), not the reader, until one reaches it or the page has settled.
    std::optional<qreal> m_restoreAwaited;
    QTimer m_restoreSettle;
};
