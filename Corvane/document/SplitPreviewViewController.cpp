/*
 * Puts the source editor and the preview in a splitter and connects them: an edit or URL change in
 * the editor's model starts a preview render, and headings from the preview go out through
 * onHeadingsChange. setMode picks the visible panes and remembers the divider as a fraction of the
 * width, leaving its placement to a later resize while there is no width. Copy and export render
 * the model's text on their own, apart from the preview, and an export is a coroutine that can
 * outlive this widget.
 */
#include "document/SplitPreviewViewController.h"

#include "PageRenderService.h"
#include "document/DocumentModel.h"
#include "document/SourceTextView.h"
#include "document/SplitPaneHeader.h"
#include "document/TitleFlasher.h"
#include "foundation/CorvaneError.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace {

// At or below this width the splitter's own layout stands.
constexpr int kPlacementMinimumWidth = 525;

} // namespace

// Members initialise in the order the class declares them, so m_services is filled and the
// splitter exists before either pane is built from them. Keep that order when adding members.
SplitPreviewViewController::SplitPreviewViewController(DocumentServices services, QWidget *parent,
                                                       DocumentModel *model)
    : QWidget(parent), m_services(std::move(services)), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_editor(new EditorViewController(m_services, m_splitter, model)),
      m_preview(new PreviewWebViewController(m_services, m_splitter)) {
    setObjectName(QStringLiteral("splitView"));
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setHandleWidth(1);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_editor);
    m_splitter->addWidget(m_preview);
    m_editor->setMinimumWidth(editorMinimum);
    m_preview->setMinimumWidth(previewMinimum);
    // With stretch 0 against 1, extra width goes to the preview and the editor keeps its size when
    // the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Matches the initial m_mode, which is Read.
    m_editor->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    DocumentModel *document = m_editor->model();
    connect(document, &DocumentModel::textEdited, this, [this] {
        // The preview reads the text when its pause ends, not on every keystroke.
        m_preview->render([document = QPointer<DocumentModel>(m_editor->model())] {
            // The closure can run after the model is gone, so it holds a guarded pointer and
            // yields empty text in that case.
            return document ? document->text() : QString();
        });
    });
    connect(document, &DocumentModel::urlChanged, this, [this](const std::optional<QUrl> &url) {
        m_preview->sourceURL = url;
        m_preview->baseURL = url ? std::optional<QUrl>(url->adjusted(QUrl::RemoveFilename)) : std::nullopt;
        m_preview->render(m_editor->model()->text());
    });
    // The outer onHeadingsChange is looked up on each call, so the owner can assign it after
    // construction; while it is empty, headings are dropped.
    const QPointer<SplitPreviewViewController> self(this);
    m_preview->onHeadingsChange = [self](const QList<ReaderHeading> &headings) {
        if (self && self->onHeadingsChange)
            self->onHeadingsChange(headings);
    };
}

SplitPreviewViewController::~SplitPreviewViewController() = default;

void SplitPreviewViewController::setMode(ReaderMode mode, bool focus) {
    const int width = m_splitter->width();
    // The fraction must be taken before the visibility changes below, while the editor's width
    // still reflects the divider: 300 of 1000 px is stored as 0.3. A hidden editor's width says
    // nothing about the divider, so the old fraction stays.
    if (m_mode == ReaderMode::split && width > 1 && m_editor->isVisible())
        m_sourceFraction = double(m_editor->width()) / width;
    m_mode = mode;
    const bool split = mode == ReaderMode::split;
    m_editor->setSplitChrome(split);
    m_preview->header()->setShown(split);
    m_editor->setVisible(mode != ReaderMode::read);
    m_preview->setVisible(mode != ReaderMode::source);
    // Lay the split view out now, with the panes it shows, before the divider is placed.
    layout()->activate();
    // Showing or hiding a pane posts a layout request to the splitter; delivering it here makes
    // its sizes current before they are read below.
    QCoreApplication::sendPostedEvents(m_splitter, QEvent::LayoutRequest);
    // Each mode change drops an earlier request, so leaving Split before the first layout does not
    // move the divider later.
    m_dividerPending = false;
    if (split) {
        // Without a window or before its first layout the splitter has no width yet.
        if (!isVisible() || m_splitter->width() <= 1)
            m_dividerPending = true;
        else
            placeDivider();
    }
    if (focus) {
        if (mode == ReaderMode::read)
            m_preview->webView()->setFocus();
        else
            m_editor->textView()->setFocus();
    }
}

void SplitPreviewViewController::placeDivider() {
    const int width = m_splitter->width();
    // 525 is editorMinimum + previewMinimum (235 + 290). Below it the upper bound in the next step
    // would fall under the editor's minimum.
    if (width <= kPlacementMinimumWidth)
        return;
    // At 1000 px and 0.4 the divider goes to 400 and the preview gets 599, one pixel being the
    // handle. At 550 px, 0.4 gives 220, which is raised to 235.
    const int position = std::min(std::max(int(std::lround(m_sourceFraction * width)), editorMinimum),
                                  width - previewMinimum);
    m_splitter->setSizes({position, width - position - m_splitter->handleWidth()});
}

void SplitPreviewViewController::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The request stays pending while the splitter is too narrow and is used up by the first
    // resize that is wide enough. Later resizes leave the divider to the splitter.
    if (m_dividerPending && m_mode == ReaderMode::split && m_splitter->width() > kPlacementMinimumWidth) {
        m_dividerPending = false;
        placeDivider();
    }
}

void SplitPreviewViewController::saveCurrentFile() { m_editor->saveFile(); }

QString SplitPreviewViewController::documentTitle(const QString &fallback) const {
    // The document's own title, never a confirmation that is showing in its place.
    const QString &title = model()->title();
    return title.isEmpty() ? fallback : title;
}

void SplitPreviewViewController::flashTitle(const QString &text) {
    QWidget *w = window();
    // window() returns this widget itself when it has no parent window, and then there is no
    // document window whose title could flash.
    if (w && w != this)
        TitleFlasher::forWindow(w)->flash(text);
}

void SplitPreviewViewController::copyHTML() {
    // No provider, no typography and no image source: a plain page, at once, for a caller that
    // reads the clipboard right after.
    const QString page = PageRenderService::renderNow(
        {.markdown = model()->text(),
         .context = RenderContext(std::nullopt, documentTitle(QStringLiteral("Corvane")), RenderPurpose::htmlExport),
         .typography = PageRenderService::Typography::none,
         .provider = PageRenderService::Provider::none});
    m_services.clipboard->setHtml(page, page);
    flashTitle(tr("✓ HTML Copied"));
}

// Case does not matter, so "PDF" gives pdfExport. Any extension other than pdf and docx, an empty
// one included, counts as HTML.
RenderPurpose SplitPreviewViewController::exportPurpose(const QString &extension) {
    const QString lower = extension.toLower();
    if (lower == QLatin1String("pdf"))
        return RenderPurpose::pdfExport;
    if (lower == QLatin1String("docx"))
        return RenderPurpose::docxExport;
    return RenderPurpose::htmlExport;
}

// Only opens the save panel; rendering and writing start from its callback. Cancelling, or losing
// this widget while the panel is open, ends the export without a message. The callback's shared
// pointer keeps the exporter alive until then.
void SplitPreviewViewController::exportUsing(std::shared_ptr<DocumentExporting> exporter) {
    if (!exporter)
        return;
    const ExportFormat format = exporter->format();
    Platform::SavePanelRequest request;
    request.title = format.displayName();
    request.filterName = format.displayName();
    request.allowedExtensions = {format.filenameExtension()};
    request.suggestedName = documentTitle(QStringLiteral("Untitled")) + QLatin1Char('.') + format.filenameExtension();
    request.defaultSuffix = format.filenameExtension();
    request.directory = model()->folder();
    QWidget *w = window() != this ? window() : QApplication::activeWindow();
    const QPointer<SplitPreviewViewController> self(this);
    m_services.fileDialogs->chooseToSave(w, request, [self, exporter, format](std::optional<QUrl> destination) {
        if (!self || !destination)
            return;
        // Read when the destination is known, not when the panel opened.
        const RenderContext context(self->model()->url(), self->documentTitle(QStringLiteral("Corvane")),
                                    exportPurpose(format.filenameExtension()));
        // Dropping the returned task does not cancel it: a QCoro task starts at once and runs on
        // without its handle.
        auto task = runExport(self, self->m_services, exporter, self->model()->text(), context, *destination);
    });
}

// Static, with every parameter taken by value: the coroutine frame owns what it needs across each
// co_await, and self has to be checked again after one because the widget may be gone.
QCoro::Task<void> SplitPreviewViewController::runExport(QPointer<SplitPreviewViewController> self,
                                                        DocumentServices services,
                                                        std::shared_ptr<DocumentExporting> exporter, QString markdown,
                                                        RenderContext context, QUrl destination) {
    // One handler covers both rendering and exporting. A failure in either shows the alert and
    // returns, so neither the title flash nor the reveal follows.
    try {
        // No typography, and no image source: images are the exporter's business, and it has
        // the source in the context.
        auto rendering = PageRenderService::render({std::move(markdown), context, PageRenderService::Typography::none,
                                                    PageRenderService::ProviderFailure::fail, std::nullopt, {}});
        const QString page = co_await std::move(rendering);
        auto exporting = exporter->exportDocument(ExportRequest(page, context, destination));
        co_await std::move(exporting);
    } catch (const std::exception &error) {
        Platform::AlertRequest alert;
        alert.messageText = tr("Unable to Export Document");
        alert.informativeText = CorvaneError::descriptionOf(error);
        alert.style = Platform::AlertRequest::Style::critical;
        // The alert is a sheet on the document's window, or on the active window if this widget
        // has gone; with neither it is application-modal.
        QWidget *parent = self && self->window() != self ? self->window() : QApplication::activeWindow();
        alert.modality = parent ? Platform::AlertRequest::Modality::sheet : Platform::AlertRequest::Modality::application;
        services.alerts->present(parent, alert, {});
        co_return;
    }
    // The file is written and shown even when its window has closed meanwhile.
    if (self)
        self->flashTitle(tr("✓ Exported"));
    services.reveal->reveal({destination});
}

void SplitPreviewViewController::findInSource() {
    // Only Read searches the preview; Split shows both panes and searches the source.
    if (m_mode == ReaderMode::read)
        m_preview->showFindPanel();
    else
        m_editor->showFindPanel();
}
