#include "document/PreviewWebViewController.h"

#include "PageRenderService.h"
#include "appearance/CorvaneAppearance.h"
#include "document/DocumentLinkPolicy.h"
#include "document/SplitPaneHeader.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"

#include <QMenu>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
#include <QWebEngineScript>
#include <QWebEngineView>

PreviewWebViewController::PreviewWebViewController(DocumentServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)),
      m_header(new SplitPaneHeader(tr("PREVIEW"), CorvaneAppearance::Role::paper, 36, this)),
      m_webView(new QWebEngineView(this)), m_page(new Platform::HardenedPage(nullptr, m_webView)),
      m_appearance(CorvaneAppearance::current()) {
    setObjectName(QStringLiteral("previewPane"));
    m_header->setObjectName(QStringLiteral("previewHeader"));
    m_webView->setObjectName(QStringLiteral("previewWebView"));
    m_webView->setAccessibleName(tr("Rendered Markdown"));
    m_webView->setPage(m_page);
    // Start the page now, before its window is first shown: starting, it adds its render widget,
    // which needs an OpenGL window. Added to a shown window, Qt makes that window's native window
    // anew, and keys pressed meanwhile reach a window Qt has not made active: they are dropped.
    m_page->triggerAction(QWebEnginePage::Stop);
    m_page->loader()->setReplacesArticles(true);
    // Only Copy and Select All: Back, Reload or Save Page would act on a page only we load.
    m_webView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_webView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(m_webView);
        menu.addAction(m_page->action(QWebEnginePage::Copy));
        menu.addAction(m_page->action(QWebEnginePage::SelectAll));
        menu.exec(m_webView->mapToGlobal(at));
    });
    m_page->setBackgroundColor(CorvaneAppearance::color(CorvaneAppearance::Role::paper));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_webView, 1);

    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setInterval(pauseMs);
    connect(&m_pause, &QTimer::timeout, this, &PreviewWebViewController::startPendingRender);
    connect(m_page->loader(), &Platform::PageLoader::pageLoadFinished, this,
            &PreviewWebViewController::onPageLoadFinished);
    connect(m_page->loader(), &Platform::PageLoader::articleReplaced, this,
            &PreviewWebViewController::onArticleReplaced);
    connect(m_page, &QWebEnginePage::scrollPositionChanged, this, &PreviewWebViewController::onScrolled);
    // The new page has replaced the shown one: from here until it has loaded and its position is
    // restored, scroll events are not the reader's.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (url.adjusted(QUrl::RemoveFragment) != m_page->loader()->pageUrl())
            return;
        if (m_restoreSameDocument)
            m_restoreScrollY = m_readingY;
        else {
            m_restoreScrollY.reset();
            m_readingY = 0;
        }
        m_trackingScroll = false;
        m_restoreAwaited.reset();
        m_restoreSettle.stop();
    });
    // A load the engine never ends must not hold the next update back for good.
    m_loadGuard.setSingleShot(true);
    m_loadGuard.setInterval(loadGuardMs);
    connect(&m_loadGuard, &QTimer::timeout, this, [this] {
        if (m_rendering)
            updateEnded();
    });
    m_restoreSettle.setSingleShot(true);
    m_restoreSettle.setInterval(restoreSettleMs);
    // The restored offset never showed (the page stayed shorter, or the reader moved first):
    // from now on every scroll event is the reader's. Until one comes, the position stays the one
    // restored (a busy machine may not have painted the page yet).
    connect(&m_restoreSettle, &QTimer::timeout, this, [this] { m_restoreAwaited.reset(); });
    // Qt 6.4's engine does not follow the application's appearance: open pages re-render in it.
    connect(&CorvaneAppearance::shared(), &CorvaneAppearance::changed, this,
            [this] { setAppearance(CorvaneAppearance::current()); });
    // The backstop behind the click bridge: only the page this view loaded, never a link click.
    m_page->setNavigationPolicy([page = m_page](const QUrl &url, QWebEnginePage::NavigationType type, bool) {
        return DocumentLinkPolicy::decideNavigation(type == QWebEnginePage::NavigationTypeLinkClicked,
                                                    page->loader()->mapping().classify(url));
    });
    connect(m_page, &Platform::HardenedPage::linkActivated, this, [this](const QString &href) {
        if (onLinkActivated)
            onLinkActivated(href);
    });
}

PreviewWebViewController::~PreviewWebViewController() {
    m_pause.stop();
    ++m_generation;
    m_renderToken.cancel();
}

void PreviewWebViewController::render(const QString &markdown, const std::optional<QUrl> &base) {
    render([markdown] { return markdown; }, base);
}

void PreviewWebViewController::render(std::function<QString()> text, const std::optional<QUrl> &base) {
    m_currentText = text;
    m_currentBase = base;
    m_pending = Pending{std::move(text), base ? base : baseURL,
                        RenderContext(sourceURL, QStringLiteral("Preview"), RenderPurpose::appPreview)};
    ++m_generation;
    // The running render's page will be dropped: let it stop where it can.
    m_renderToken.cancel();
    m_pause.start();
}

void PreviewWebViewController::startPendingRender() {
    // The running render starts the pending one when it ends.
    if (!m_pending || m_rendering)
        return;
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    m_rendering = true;
    m_renderToken = CancellationToken();
    auto task = runRender(QPointer<PreviewWebViewController>(this), m_generation, std::move(pending), m_renderToken);
}

QCoro::Task<void> PreviewWebViewController::runRender(QPointer<PreviewWebViewController> self, quint64 generation,
                                                      Pending pending, CancellationToken token) {
    // Read now, once the pause has ended: copying a large document on every keystroke would cost
    // more than the keystroke.
    PageRenderService::Request request{pending.text(), pending.context, PageRenderService::Typography::reader,
                                       PageRenderService::ProviderFailure::renderWithout,
                                       pending.context.sourceURL(), token};
    std::optional<QString> html;
    try {
        QCoro::Task<QString> rendering = PageRenderService::render(std::move(request));
        html = co_await std::move(rendering);
    } catch (...) {
        // Cancelled: a newer render has been asked for.
    }
    if (!self)
        co_return;
    if (html && self->m_generation == generation) {
        self->m_pageGeneration = generation;
        // The update stays in flight until its page has loaded: a load started over one still
        // loading can be lost by the engine, and the newest text would never show.
        self->loadPage(*html, pending.baseURL, pending.context.sourceURL());
        co_return;
    }
    self->updateEnded();
}

void PreviewWebViewController::updateEnded() {
    m_rendering = false;
    m_loadGuard.stop();
    if (m_pending && !m_pause.isActive())
        startPendingRender();
}

void PreviewWebViewController::loadPage(const QString &html, const std::optional<QUrl> &base,
                                        const std::optional<QUrl> &document) {
    // A new page opens at the top; for the same document the reader stays where they were on the
    // page they saw, which stays on screen (and may be scrolled) until the new one commits.
    m_restoreSameDocument = m_hasPage && m_shownDocument == document;
    m_hasPage = true;
    m_shownDocument = document;
    std::optional<QString> folder;
    if (base && base->isLocalFile())
        folder = base->toLocalFile();
    // Only the content changed: the shown page stays, with the reader where they are, and its
    // article is replaced once the new one is drawn. Anything else is a new page.
    if (m_restoreSameDocument)
        m_page->loader()->replaceArticleOrLoad(html, folder, m_appearance);
    else
        m_page->loader()->load(html, folder, m_appearance);
    m_loadGuard.start();
}

void PreviewWebViewController::onPageLoadFinished(bool ok) {
    if (m_rendering)
        updateEnded();
    if (!ok)
        return;
    if (m_restoreScrollY && *m_restoreScrollY > 0) {
        // Scripts (diagrams, mathematics) may still grow the page: when the offset cannot be
        // reached yet, try again once the page reports itself ready.
        const QString script = QStringLiteral(
                                   "(function(y){window.scrollTo(0,y);"
                                   "if(window.scrollY>=y-1)return true;"
                                   "window.addEventListener('nubrell-render-ready',"
                                   "function(){if(window.scrollY<y-1)window.scrollTo(0,y);},{once:true});"
                                   "return false;})(%1);")
                                   .arg(*m_restoreScrollY);
        const QPointer<PreviewWebViewController> self(this);
        const quint64 page = m_page->loader()->mapping().generation();
        const qreal y = *m_restoreScrollY;
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, page, y](const QVariant &) {
            if (!self || self->m_page->loader()->mapping().generation() != page)
                return;
            // The engine reports scroll positions from painted frames, which lag behind the
            // page: the new page's first frames may still say 0. Until one shows the restored
            // offset (or the page has had time to settle) they are not the reader's.
            self->m_restoreAwaited = y;
            self->m_restoreSettle.start();
            self->m_trackingScroll = true;
        });
    } else {
        m_trackingScroll = true;
    }
    m_restoreScrollY.reset();
    // Headings of a page that a newer edit is about to replace would only flicker in the outline.
    if (m_pageGeneration == m_generation)
        readHeadings();
    emit pageLoaded();
}

void PreviewWebViewController::onArticleReplaced() {
    if (m_rendering)
        updateEnded();
    if (m_pageGeneration == m_generation)
        readHeadings();
    emit pageLoaded();
}

void PreviewWebViewController::onScrolled(const QPointF &position) {
    if (!m_trackingScroll)
        return;
    // The engine reports the position in zoomed pixels; the page scrolls in its own.
    const qreal y = position.y() / m_page->zoomFactor();
    if (m_restoreAwaited) {
        if (y < *m_restoreAwaited - 1)
            return;
        m_restoreAwaited.reset();
        m_restoreSettle.stop();
    }
    m_readingY = y;
}

// Takes headings with an id inside the article and drops an h1 only when it is the first of them:
// h1 Guide, h2 Install, h1 Notes gives Install at level 2 and Notes at level 1. Anchor links are
// removed from a clone, so the page itself stays unchanged.
QString PreviewWebViewController::headingsScript() {
    return QStringLiteral(
        "JSON.stringify(Array.from(document.querySelectorAll('article :is(h1,h2,h3,h4,h5,h6)[id]'))\n"
        "  .filter((node,index) => node.tagName !== 'H1' || index !== 0)\n"
        "  .map(node => ({id:node.id,title:(() => {const copy=node.cloneNode(true);"
        "copy.querySelectorAll('.corvane-heading-anchor').forEach(link=>link.remove());"
        "return copy.textContent.trim();})(),level:Number(node.tagName[1])})))");
}

void PreviewWebViewController::readHeadings() {
    const QPointer<PreviewWebViewController> self(this);
    const quint64 loaded = m_pageGeneration;
    m_page->runJavaScript(headingsScript(), QWebEngineScript::ApplicationWorld, [self, loaded](const QVariant &value) {
        if (!self || self->m_generation != loaded)
            return;
        std::optional<QList<ReaderHeading>> headings = ReaderHeading::decodeList(value);
        if (!headings || !self->onHeadingsChange)
            return;
        // A heading that holds only an image, for example, has no text to list. An empty list is
        // still reported, so the receiver can clear old entries.
        headings->removeIf([](const ReaderHeading &h) { return h.title.isEmpty(); });
        self->onHeadingsChange(*headings);
    });
}

void PreviewWebViewController::setAppearance(Platform::PageAppearance appearance) {
    m_page->setBackgroundColor(CorvaneAppearance::color(CorvaneAppearance::Role::paper));
    m_header->update();
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    // The current text, through the same pause and pending rule as an edit.
    if (m_currentText)
        render(m_currentText, m_currentBase);
}

void PreviewWebViewController::showFindPanel() {
    // window() returns the pane itself when it has no parent, and then there is no window to
    // attach the sheet to.
    if (!window() || window() == this)
        return;
    Platform::AlertRequest request;
    request.messageText = tr("Find in Markdown");
    request.style = Platform::AlertRequest::Style::informational;
    request.modality = Platform::AlertRequest::Modality::sheet;
    request.buttons = {{tr("Find"), Platform::AlertButton::Role::accept}, {tr("Cancel"), Platform::AlertButton::Role::reject}};
    request.textField = Platform::AlertTextField{QSize(280, 26), tr("Find text")};
    const QPointer<PreviewWebViewController> self(this);
    m_services.alerts->present(this, request, [self](Platform::AlertResponse response) {
        // Button 0 is Find, by its place in request.buttons; reordering that list would break this
        // test.
        if (self && response.button == 0 && !response.fieldText.isEmpty())
            self->find(response.fieldText);
    });
}

void PreviewWebViewController::find(const QString &text) {
    // The result may arrive after the pane is gone, so the callback holds its own share of the
    // beep instead of capturing this.
    std::shared_ptr<Platform::SystemBeep> beep = m_services.beep;
    m_page->findText(text, {}, [beep](const QWebEngineFindTextResult &result) {
        if (result.numberOfMatches() == 0)
            beep->beep();
    });
}
