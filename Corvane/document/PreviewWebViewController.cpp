/*
 * Turns editor text into a displayed page in stages that a newer request can overtake. render()
 * stores the request, raises m_generation and restarts the pause timer; the timeout hands the
 * request to the runRender() coroutine, which awaits the customization provider and a pool thread
 * and then calls loadPage(). onPageLoadFinished() restores the scroll offset and has the headings
 * read. After each await, and again in the headings callback, work is dropped if its number no
 * longer equals m_generation.
 */
#include "PreviewWebViewController.h"

#include "CorvaneTypography.h"
#include "CorvaneAppearance.h"
#include "DocumentLinkPolicy.h"
#include "HardenedPage.h"
#include "MarkdownRenderer.h"
#include "NubrellExtensionRegistry.h"
#include "PageLoader.h"
#include "SplitPaneHeader.h"

#include <QCoroFuture>
#include <QMenu>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtConcurrent>

PreviewWebViewController::PreviewWebViewController(QWidget *parent)
    : PreviewWebViewController(DocumentServices{}, parent) {}

// The page is built as a child of the view, and members initialise in the order the header
// declares them, so m_webView must stay declared before m_page.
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
    // Each start() begins the pause anew: edits at 0, 100 and 200 ms give one render at about 350
    // ms.
    m_pause.setInterval(pauseMs);
    connect(&m_pause, &QTimer::timeout, this, &PreviewWebViewController::startPendingRender);
    connect(m_page->loader(), &Platform::PageLoader::pageLoadFinished, this,
            &PreviewWebViewController::onPageLoadFinished);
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
    // A render still suspended finds its pointer null or its number outdated, and stops before it
    // touches the pane.
    ++m_generation;
}

void PreviewWebViewController::render(const QString &markdown, const std::optional<QUrl> &base) {
    render([markdown] { return markdown; }, base);
}

void PreviewWebViewController::render(std::function<QString()> text, const std::optional<QUrl> &base) {
    const auto &providers = NubrellExtensionRegistry::customizationProviders();
    // Base, source URL and provider are fixed now, at the call; only the text is fetched later. A
    // change of sourceURL after this reaches the page with the next render().
    m_pending = Pending{std::move(text), base ? base : baseURL,
                        RenderContext(sourceURL, QStringLiteral("Preview"), RenderPurpose::appPreview),
                        providers.empty() ? nullptr : providers.front()};
    // Raised here and not when the timer fires, so a render already under way is outdated by the
    // first new edit.
    ++m_generation;
    m_pause.start();
}

void PreviewWebViewController::startPendingRender() {
    if (!m_pending)
        return;
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    // A QCoro task runs on after its Task object is dropped, so nothing needs to hold it.
    auto task = runRender(QPointer<PreviewWebViewController>(this), m_generation, std::move(pending));
}

// Static and fed by value: the arguments live in the coroutine's own frame, so they outlast both
// the caller and the pane. The part before the first suspension still runs inside the timer's
// call.
QCoro::Task<void> PreviewWebViewController::runRender(QPointer<PreviewWebViewController> self, quint64 generation,
                                                      Pending pending) {
    const auto current = [&] { return self && self->m_generation == generation; };
    // Read now, once the pause has ended: copying a large document on every keystroke would cost
    // more than the keystroke.
    const QString markdown = pending.text();
    RenderCustomization customization = RenderCustomization::none();
    if (pending.provider) {
        try {
            auto asked = pending.provider->customization(pending.context);
            customization = co_await std::move(asked);
        } catch (...) {
            // A failing provider (a missing theme style sheet among others) leaves the page plain.
            customization = RenderCustomization::none();
        }
        if (!current())
            co_return;
    }
    const RenderCustomization combined = CorvaneTypography::readerCustomization(customization);
    // The renderer keeps no state, so a large document renders on a pool thread while the user
    // goes on typing.
    auto rendering = QtConcurrent::run([markdown, title = pending.context.title(), combined,
                                        source = pending.context.sourceURL()] {
        // Runs off the main thread on captured copies alone; nothing of the pane may be read here.
        return MarkdownRenderer::render(markdown, title, combined, source);
    });
    // The await resumes through the event loop of the thread that started it, so the widget calls
    // below stay on the main thread.
    const QString html = co_await std::move(rendering);
    if (!current())
        co_return;
    self->m_shownText = markdown;
    // Set only for a render that was not overtaken; the headings code compares it with
    // m_generation to tell whether this page is still the newest.
    self->m_pageGeneration = generation;
    self->loadPage(html, pending.baseURL, pending.context.sourceURL());
}

void PreviewWebViewController::loadPage(const QString &html, const std::optional<QUrl> &base,
                                        const std::optional<QUrl> &document) {
    // A new page opens at the top; for the same document the reader stays where they were.
    if (m_hasPage && m_shownDocument == document)
        // The engine reports the position in zoomed pixels; the page scrolls in its own.
        m_restoreScrollY = m_page->scrollPosition().y() / m_page->zoomFactor();
    else
        m_restoreScrollY.reset();
    m_hasPage = true;
    m_shownDocument = document;
    m_shownBase = base;
    std::optional<QString> folder;
    if (base && base->isLocalFile())
        folder = base->toLocalFile();
    m_page->loader()->load(html, folder, m_appearance);
}

void PreviewWebViewController::onPageLoadFinished(bool ok) {
    if (!ok)
        return;
    // At zoom 1.5 a reported offset of 900 was stored as 600. If the new page can only scroll to
    // 400, that is below 599 and the script waits for the ready event; the one pixel of slack
    // absorbs rounding.
    if (m_restoreScrollY && *m_restoreScrollY > 0) {
        // Scripts (diagrams, mathematics) may still grow the page: when the offset cannot be
        // reached yet, try again once the page reports itself ready.
        const QString script = QStringLiteral(
                                   "(function(y){window.scrollTo(0,y);"
                                   "if(window.scrollY<y-1)window.addEventListener('nubrell-render-ready',"
                                   "function(){if(window.scrollY<y-1)window.scrollTo(0,y);},{once:true});})(%1);")
                                   .arg(*m_restoreScrollY);
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    }
    m_restoreScrollY.reset();
    // Headings of a page that a newer edit is about to replace would only flicker in the outline.
    if (m_pageGeneration == m_generation)
        readHeadings();
    emit pageLoaded();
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
    // Without a page there is nothing to redo: the first load reads m_appearance itself.
    if (m_hasPage)
        render(m_shownText, m_shownBase);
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
