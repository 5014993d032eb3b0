/*
 * Assembles a document window from its toolbar, outline, split view and status bar, and carries
 * out what they ask for. Requests arrive as callbacks; the methods here write the new state to the
 * shared controls, which the bars read back, and then act on the views. Headings, title and file
 * changes come from the split view and its model. The PDF preview takes the place of the body and
 * status bar while it is open, and works from the text as it was at opening.
 */
#include "document/ReaderWindowViewController.h"

#include "CorvanePDFPreview/CorvanePDFPreview.h"
#include "CorvanePDFPreview/PDFDocumentArea.h"
#include "NubrellExtensionRegistry.h"
#include "PageRenderService.h"
#include "document/DocumentLook.h"
#include "document/DocumentModel.h"
#include "document/PDFRenderTurns.h"
#include "document/ReaderBody.h"
#include "document/ReaderOutline.h"
#include "document/ReaderStatus.h"
#include "document/ReaderToolbar.h"
#include "document/SourceTextView.h"
#include "document/TitleFlasher.h"
#include "document/WebViewFocusRing.h"
#include "foundation/PathNames.h"
#include "web/ScriptLiteral.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// Waits for its turn, renders the Markdown to a page, then prints that page to PDF. The parameters
// are taken by value because the coroutine can resume after the caller's arguments are gone.
QCoro::Task<QByteArray> renderForPDF(QString title, std::optional<QUrl> sourceURL, QString markdown,
                                     std::shared_ptr<PDFPreviewRendering> renderer, PDFExportPreset preset,
                                     CancellationToken token, std::shared_ptr<PDFRenderTurns> turns) {
    QCoro::Task<void> waiting = turns->take(token);
    co_await std::move(waiting);
    // Made only once the wait has ended, so a wait that throws releases nothing. From here on the
    // destructor gives the turn back on every way out, including an exception from either render;
    // a turn that was kept would hold up the renders waiting behind it.
    const struct Turn {
        std::shared_ptr<PDFRenderTurns> turns;
        ~Turn() { turns->release(); }
    } turn{turns};
    auto rendering = PageRenderService::render({std::move(markdown), RenderContext(sourceURL, title, RenderPurpose::pdfExport),
                                                PageRenderService::Typography::pdf,
                                                PageRenderService::ProviderFailure::fail, sourceURL, token});
    const QString page = co_await std::move(rendering);
    // The preview's token reaches the off-screen page: a superseded render stops there too.
    auto printing = renderer->renderPDF(page, sourceURL, preset, token);
    co_return co_await std::move(printing);
}

} // namespace

// The split view is built from m_services, because the parameter has already been moved from;
// m_services must therefore stay declared before m_split.
ReaderWindowViewController::ReaderWindowViewController(DocumentServices services, QWidget *parent,
                                                       DocumentModel *model)
    : QWidget(parent), m_services(std::move(services)), m_controls(new ReaderControls(this)),
      m_split(new SplitPreviewViewController(m_services, nullptr, model)) {
    // A factory supplied by the caller is kept; this one is the default.
    if (!m_services.makePDFPreview) {
        CorvanePDFPreview::Services pdf{m_services.defaults, m_services.fileDialogs, m_services.alerts, m_services.reveal};
        // The factory is a stored function, so it holds a guarded pointer and skips the save
        // folder if the window is gone.
        const QPointer<ReaderWindowViewController> reader(this);
        m_services.makePDFPreview = [pdf, reader](const QString &title, PDFRender render, std::function<void()> onBack) {
            auto *preview = new CorvanePDFPreview(title, std::move(render), std::move(onBack), pdf);
            // Save PDF starts in the document's folder.
            if (reader)
                preview->setSaveFolder(reader->model()->folder());
            return preview;
        };
    }
    setObjectName(QStringLiteral("readerWindow"));
    // Shared by the callbacks below, each of which does nothing once the window has been
    // destroyed.
    const QPointer<ReaderWindowViewController> self(this);
    m_toolbar = new ReaderToolbar(
        m_controls, [self](ReaderMode mode) { if (self) self->setMode(mode); },
        [self] { if (self) self->toggleOutline(); }, [self] { if (self) self->showPDFPreview(); }, this);
    m_outline = new ReaderOutline(
        m_controls, [self](const ReaderHeading &heading) { if (self) self->selectHeading(heading.id); },
        [self] { if (self) self->toggleOutline(); }, this);
    m_outline->setFixedWidth(ReaderOutline::columnWidth);
    m_status = new ReaderStatus(
        m_controls, [self] { if (self) self->find(); }, [self](int zoom) { if (self) self->setZoom(zoom); }, this);

    m_body = new ReaderBody(this);
    m_body->setObjectName(QStringLiteral("readerBody"));
    auto *bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(m_outline);
    m_split->setParent(m_body);
    bodyLayout->addWidget(m_split, 1);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_toolbar);
    m_layout->addWidget(m_body, 1);
    m_layout->addWidget(m_status);

    m_split->onHeadingsChange = [self](const QList<ReaderHeading> &headings) {
        if (self)
            self->onHeadingsChange(headings);
    };
    DocumentModel *document = m_split->model();
    connect(document, &DocumentModel::urlChanged, this, &ReaderWindowViewController::onDocumentURLChange);
    connect(document, &DocumentModel::titleChanged, this, &ReaderWindowViewController::showTitle);
    connect(document, &DocumentModel::modifiedChanged, this, &ReaderWindowViewController::showTitle);
    // The source text takes Tab as text, so it is the last stop: the preview comes before it.
    auto *previewFocus = new WebViewFocusRing(m_split->previewVC()->webView());
    // Run once now and again whenever the preview's focus target is replaced, because a tab order
    // belongs to the particular widgets it was set for. There may be no target yet, which is
    // skipped.
    const auto pageBeforeSource = [this](QWidget *page) {
        if (page)
            QWidget::setTabOrder(page, m_split->editorVC()->textView());
    };
    pageBeforeSource(previewFocus->target());
    connect(previewFocus, &WebViewFocusRing::targetChanged, this, pageBeforeSource);
    CorvaneAppearance::repaintOnChange(this);
    // Settles whether the outline shows before the window first appears; it needs the controls,
    // the outline and the layout made above.
    updateOutline();
}

ReaderWindowViewController::~ReaderWindowViewController() = default;

void ReaderWindowViewController::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), CorvaneAppearance::color(CorvaneAppearance::Role::shell));
}

// A resize can cross the minimum width for the outline in either direction.
void ReaderWindowViewController::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateOutline();
}

void ReaderWindowViewController::setMode(ReaderMode mode) {
    // Read before the controls change, since afterwards the comparison below would always find the
    // same mode.
    const ReaderMode previous = m_controls->mode();
    // Comes before updateOutline, which takes the mode from the controls.
    m_controls->setMode(mode);
    if (mode == ReaderMode::split) {
        // The outline leaves first, so the split view has its Split width when it places the
        // divider; leaving Split, the split view measures its fraction before the outline returns.
        updateOutline();
        // Hiding the outline only schedules a new layout. Doing it now gives the split view its
        // full width before it places the divider.
        m_body->layout()->activate();
        m_split->setMode(mode, mode != previous);
    } else {
        m_split->setMode(mode, mode != previous);
        updateOutline();
    }
}

// Combines what the window allows with what the reader wants. The wish is kept apart in
// m_wantsOutline, so an outline hidden by a narrow window or another mode comes back by itself
// when Read mode and enough width return.
void ReaderWindowViewController::updateOutline() {
    const bool enabled = m_controls->mode() == ReaderMode::read && width() >= outlineMinimumWindowWidth;
    m_controls->setOutlineEnabled(enabled);
    const bool shown = enabled && m_wantsOutline;
    // Written only on change, so a layout pass does not start another.
    if (m_outline->isHidden() == shown)
        m_outline->setVisible(shown);
    // Records the result and not the wish, so the toolbar can offer its contents button when the
    // outline is allowed but closed.
    m_controls->setOutlineVisible(shown);
}

void ReaderWindowViewController::toggleOutline() {
    // Flips the wish, not the visibility. Where the outline is not allowed nothing shows at once,
    // but the new wish applies when it is allowed again.
    m_wantsOutline = !m_wantsOutline;
    updateOutline();
}

void ReaderWindowViewController::onHeadingsChange(const QList<ReaderHeading> &headings) {
    m_controls->setHeadings(headings);
    // Returns early because an empty list has no first heading to fall back on.
    if (headings.isEmpty()) {
        m_controls->setSelectedHeading(std::nullopt);
        return;
    }
    const std::optional<QString> &selected = m_controls->selectedHeading();
    // The selection survives an edit as long as its id does. With b selected, a new list a, b, c
    // keeps b, while a, c falls back to a. Only the mark moves; the page is not scrolled as it is
    // in selectHeading.
    const bool kept = selected && std::any_of(headings.begin(), headings.end(),
                                              [&](const ReaderHeading &h) { return h.id == *selected; });
    if (!kept)
        m_controls->setSelectedHeading(headings.front().id);
}

void ReaderWindowViewController::onDocumentURLChange(const std::optional<QUrl> &url) {
    // A file named plan.md shows with its extension in the toolbar, while the document's title is
    // set without it further down. A document with no file is shown as Untitled and keeps its
    // present title.
    m_controls->setFilename(url ? url->fileName() : tr("Untitled"));
    m_controls->setFileIsLocal(url.has_value());
    if (QWidget *w = window(); w && w != this)
        w->setWindowFilePath(url ? url->toLocalFile() : QString());
    // A document saved under a new name is titled by it, so Copy HTML and exports stop using
    // "Untitled".
    if (url)
        model()->setTitle(Platform::deletingPathExtension(url->fileName()));
}

// Serves both the title and the modified signal, so each call writes both. When this widget is
// itself the top-level window there is no enclosing one to title, and nothing is done.
void ReaderWindowViewController::showTitle() {
    QWidget *w = window();
    if (!w || w == this)
        return;
    // The flasher shows Qt's modified mark after the title, so the mark comes first.
    TitleFlasher *flasher = TitleFlasher::forWindow(w);
    // An empty title is not passed on, so the window keeps the one it had.
    if (!model()->title().isEmpty())
        flasher->setDocumentTitle(model()->title());
    w->setWindowModified(model()->isModified());
}

// The optional chaining makes the script do nothing when the page has no element with this id, as
// can happen when the outline and the page are briefly out of step.
QString ReaderWindowViewController::scrollToHeadingScript(const QString &id) {
    // The document chooses its ids, so the id goes in as data, never as script text.
    return QStringLiteral("document.getElementById(%1)?.scrollIntoView({block: 'start'});")
        .arg(Platform::ScriptLiteral::of(id));
}

void ReaderWindowViewController::selectHeading(const QString &id) {
    // The mark is set even when there is no web view to scroll.
    m_controls->setSelectedHeading(id);
    if (QWebEngineView *view = m_split->previewVC()->webView())
        view->page()->runJavaScript(scrollToHeadingScript(id), QWebEngineScript::ApplicationWorld);
}

void ReaderWindowViewController::setZoom(int percent) {
    m_controls->setZoom(percent);
    // The controls count in percent and the view in factors, so 125 becomes 1.25. Dividing by
    // 100.0 matters: whole-number division would turn 125 into 1.
    if (QWebEngineView *view = m_split->previewVC()->webView())
        view->setZoomFactor(percent / 100.0);
}

void ReaderWindowViewController::find() {
    // The pane Find would search is hidden under the PDF preview.
    if (m_controls->showingPDF())
        return;
    m_split->findInSource();
}

ReaderWindowViewController::PDFRender ReaderWindowViewController::pdfRender(
    QString title, std::optional<QUrl> sourceURL, QString markdown, std::shared_ptr<PDFPreviewRendering> renderer) {
    // One set of turns for each preview, shared by every render started through the returned
    // function. Renders of one preview take turns with each other but not with those of another
    // preview.
    auto turns = std::make_shared<PDFRenderTurns>();
    // The function is called again for another preset, so it keeps its own copies and passes on
    // fresh ones each time.
    return [title, sourceURL, markdown, renderer, turns](PDFExportPreset preset, CancellationToken token) {
        return renderForPDF(title, sourceURL, markdown, renderer, preset, token, turns);
    };
}

void ReaderWindowViewController::showPDFPreview() {
    // While a preview is open, a further request is ignored. This and the two checks below come
    // before anything is hidden, so a request that cannot be met leaves the window as it was.
    if (m_pdfHost || !m_services.makePDFPreview)
        return;
    std::shared_ptr<PDFPreviewRendering> renderer = NubrellExtensionRegistry::pdfPreviewRenderer();
    if (!renderer)
        return;
    // Fixed for the life of this preview: later edits reach the next one.
    PDFRender render = pdfRender(m_controls->filename(), model()->url(),
                                 model()->text(), std::move(renderer));
    const QPointer<ReaderWindowViewController> self(this);
    QWidget *preview = m_services.makePDFPreview(m_controls->filename(), std::move(render), [self] {
        if (self)
            self->closePDFPreview();
    });
    if (!preview)
        return;
    m_pdfHost = preview;
    preview->setParent(this);
    m_body->hide();
    m_status->hide();
    // Index 1 is the place just below the toolbar. The hidden body and status bar stay in the
    // layout but take no room, so the preview fills the rest of the window.
    m_layout->insertWidget(1, preview, 1);
    preview->show();
    // From here the toolbar hides its document controls and Find does nothing.
    m_controls->setShowingPDF(true);
    preview->setFocus();
}

void ReaderWindowViewController::closePDFPreview() {
    if (!m_pdfHost)
        return;
    QWidget *preview = m_pdfHost;
    // Cleared before the preview is taken down, so a second back request meanwhile returns at the
    // check above and a new preview can be opened afterwards.
    m_pdfHost = nullptr;
    m_layout->removeWidget(preview);
    preview->hide();
    // Its destructor ends its render; never deleted inside its own back action.
    preview->deleteLater();
    m_body->show();
    m_status->show();
    m_controls->setShowingPDF(false);
    // The preview that was given the focus is now hidden, so the focus is handed to a widget that
    // is still visible.
    m_toolbar->setFocus();
}
