/*
 * Lays out the workspace window's content and ties it to the model in both directions. A widget's
 * signal changes the model or calls an injected service; the model's own signals then come back
 * through showSnapshot, showDetail, showSelection and a few small lambdas, which redraw the
 * widgets. A new snapshot refills the sections and ends in showDetail, which picks the visible
 * page and brings Search or Backlinks up to date. Watching the provider follows the view's show
 * and hide events.
 */
#include "OfficialWorkspaceUI/KnowledgeWorkspaceView.h"

#include "OfficialWorkspaceUI/WorkspaceBacklinksSection.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentList.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentsSection.h"
#include "OfficialWorkspaceUI/WorkspaceEmptyState.h"
#include "OfficialWorkspaceUI/WorkspaceGraphCanvas.h"
#include "OfficialWorkspaceUI/WorkspaceGraphSection.h"
#include "OfficialWorkspaceUI/WorkspaceHeaderBar.h"
#include "OfficialWorkspaceUI/WorkspaceResultArea.h"
#include "OfficialWorkspaceUI/WorkspaceSearchSection.h"
#include "OfficialWorkspaceUI/WorkspaceSidebar.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/Rule.h"

#include <QHBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Role = CorvaneAppearance::Role;

QString kesto(const char *text) {
    return KnowledgeWorkspaceModel::kesto(text);
}

// Adding the content to the layout makes the new page its parent, so a section built under
// m_detail ends up owned by its page. The bottom margin is 0, which lets a section's list run to
// the window's lower edge.
QWidget *container(QWidget *content, int horizontal, int top, QWidget *parent) {
    auto *page = new QWidget(parent);
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(horizontal, top, horizontal, 0);
    stack->setSpacing(0);
    stack->addWidget(content);
    return page;
}

} // namespace

// The openDocument action and the three services are used later without a check, so each must be
// set; calling an empty std::function throws std::bad_function_call. The model is a child of the
// view and goes away with it.
KnowledgeWorkspaceView::KnowledgeWorkspaceView(std::shared_ptr<KnowledgeWorkspaceProviding> provider,
                                               std::function<void(const QUrl &)> openDocument,
                                               KnowledgeWorkspaceServices services, QWidget *parent)
    : QWidget(parent), m_model(new KnowledgeWorkspaceModel(std::move(provider), this)),
      m_openDocument(std::move(openDocument)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("knowledgeWorkspaceView"));
    setMinimumSize(780, 520);
    CorvaneAppearance::bindBackground(this, Role::shell);
    setAutoFillBackground(true);

    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    m_header = new WorkspaceHeaderBar(this);
    whole->addWidget(m_header);
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    m_sidebar = new WorkspaceSidebar(this);
    body->addWidget(m_sidebar);
    body->addWidget(new Rule(Qt::Vertical, this));
    m_detail = new QStackedWidget(this);
    m_detail->setObjectName(QStringLiteral("workspaceDetail"));
    CorvaneAppearance::bindBackground(m_detail, Role::paper);
    m_detail->setAutoFillBackground(true);
    m_emptyState = new WorkspaceEmptyState(m_detail);
    m_detail->addWidget(m_emptyState);
    m_documents = new WorkspaceDocumentsSection(m_detail);
    m_search = new WorkspaceSearchSection(m_detail);
    m_backlinks = new WorkspaceBacklinksSection(m_detail);
    m_graph = new WorkspaceGraphSection(m_detail);
    // showDetail indexes this list with the Section value, so the order here must match the enum:
    // index 2, for example, has to be the Backlinks page. The empty state stays out of the list,
    // being no section.
    m_sectionPages = {container(m_documents, 39, 22, m_detail), container(m_search, 39, 22, m_detail),
                      container(m_backlinks, 42, 38, m_detail), container(m_graph, 42, 38, m_detail)};
    for (QWidget *page : m_sectionPages)
        m_detail->addWidget(page);
    body->addWidget(m_detail, 1);
    whole->addLayout(body, 1);

    // What the user asks of the widgets goes to the model...
    connect(m_header, &WorkspaceHeaderBar::chooseFolderRequested, this, &KnowledgeWorkspaceView::chooseFolder);
    connect(m_emptyState, &WorkspaceEmptyState::chooseFolderRequested, this, &KnowledgeWorkspaceView::chooseFolder);
    connect(m_header, &WorkspaceHeaderBar::refreshRequested, m_model, &KnowledgeWorkspaceModel::refreshFolder);
    connect(m_header, &WorkspaceHeaderBar::closeFolderRequested, m_model, &KnowledgeWorkspaceModel::closeFolder);
    connect(m_sidebar, &WorkspaceSidebar::sectionChosen, m_model, &KnowledgeWorkspaceModel::setSelectedSection);
    connect(m_search, &WorkspaceSearchSection::queryEdited, m_model, &KnowledgeWorkspaceModel::setQuery);
    connect(m_search, &WorkspaceSearchSection::submitted, m_model, &KnowledgeWorkspaceModel::runSearch);
    connect(m_search, &WorkspaceSearchSection::clearRequested, m_model, &KnowledgeWorkspaceModel::clearSearch);
    // The picker may send no id, which is passed on as an empty selection.
    connect(m_backlinks, &WorkspaceBacklinksSection::documentPicked, m_model,
            [this](const std::optional<QString> &id) { m_model->setSelectedDocumentID(id); });
    // A plain QString becomes an optional that holds it, so this route sets a selection and does
    // not clear one.
    connect(&m_graph->canvas(), &WorkspaceGraphCanvas::selectedIDChanged, m_model,
            [this](const QString &id) { m_model->setSelectedDocumentID(id); });
    connect(&m_graph->canvas(), &WorkspaceGraphCanvas::openRequested, this,
            [this](const QUrl &url) { m_openDocument(url); });
    wireList(m_documents->results().list());
    wireList(m_search->results().list());
    wireList(m_backlinks->results().list());

    // ...and what changes in the model shows in the widgets.
    connect(m_model, &KnowledgeWorkspaceModel::snapshotChanged, this, &KnowledgeWorkspaceView::showSnapshot);
    connect(m_model, &KnowledgeWorkspaceModel::selectedSectionChanged, this, &KnowledgeWorkspaceView::showDetail);
    connect(m_model, &KnowledgeWorkspaceModel::selectedDocumentChanged, this, &KnowledgeWorkspaceView::showSelection);
    connect(m_model, &KnowledgeWorkspaceModel::searchChanged, this,
            [this] { m_search->showSearch(m_model->query(), m_model->searchResults()); });
    connect(m_model, &KnowledgeWorkspaceModel::busyChanged, this,
            [this] { m_header->setRefreshEnabled(!m_model->isRefreshing()); });
    connect(m_model, &KnowledgeWorkspaceModel::errorMessageChanged, this, &KnowledgeWorkspaceView::presentError);

    applyRoles();
    connect(&CorvaneAppearance::shared(), &CorvaneAppearance::changed, this, &KnowledgeWorkspaceView::applyRoles);
    // The connections above report only later changes, so the state the model already has is shown
    // once by hand.
    showSnapshot();
}

KnowledgeWorkspaceView::~KnowledgeWorkspaceView() = default;

void KnowledgeWorkspaceView::applyRoles() {
    // Starts from the current palette, so the colours other than WindowText keep their values.
    QPalette text = palette();
    text.setColor(QPalette::WindowText, CorvaneAppearance::color(Role::ink));
    setPalette(text);
}

// A click selects and opens, while the menu's Open and reveal actions leave the selection alone.
// With Backlinks showing, a clicked row becomes the new subject, and showSelection then replaces
// the very rows the click came from.
void KnowledgeWorkspaceView::wireList(WorkspaceDocumentList *list) {
    // By value: selecting can rebuild the list that held the row.
    connect(list, &WorkspaceDocumentList::documentClicked, this, [this](WorkspaceDocument document) {
        m_model->setSelectedDocumentID(document.id());
        m_openDocument(document.url());
    });
    connect(list, &WorkspaceDocumentList::openRequested, this,
            [this](const WorkspaceDocument &document) { m_openDocument(document.url()); });
    connect(list, &WorkspaceDocumentList::revealRequested, this,
            [this](const WorkspaceDocument &document) { m_services.reveal->reveal({document.url()}); });
}

void KnowledgeWorkspaceView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_model->startWatching();
}

void KnowledgeWorkspaceView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimized, and
    // watching goes on through it. Only a hide made by the program, closing included, stops it.
    // The matching spontaneous show still reaches showEvent, so startWatching can be called twice
    // with no stop between.
    if (!event->spontaneous())
        m_model->stopWatching();
}

void KnowledgeWorkspaceView::showSnapshot() {
    const WorkspaceSnapshot &snapshot = m_model->snapshot();
    // Has to come before showDetail at the end: if Backlinks is the open section, that call fills
    // the picker from the documents handed over here.
    m_backlinks->setDocuments(snapshot.documents());
    m_header->setFolderOpen(m_model->isFolderOpen());
    m_header->setRefreshEnabled(!m_model->isRefreshing());
    m_sidebar->showFolder(snapshot.rootURL(), snapshot.documents().size());
    m_documents->showDocuments(snapshot.documents());
    m_graph->showGraph(snapshot.graph(), m_model->selectedDocumentID());
    showDetail();
}

void KnowledgeWorkspaceView::showSelection() {
    // The graph follows the selection even while its page is hidden. Backlinks can wait, because
    // showDetail fills it whenever it is entered.
    m_graph->setSelectedID(m_model->selectedDocumentID());
    if (m_model->selectedSection() == Section::backlinks && m_model->isFolderOpen())
        showBacklinks();
}

void KnowledgeWorkspaceView::showDetail() {
    // Set before the early return, so the sidebar marks the chosen section even when no folder is
    // open.
    m_sidebar->setSelectedSection(m_model->selectedSection());
    if (!m_model->isFolderOpen()) {
        m_detail->setCurrentWidget(m_emptyState);
        return;
    }
    m_detail->setCurrentWidget(m_sectionPages.at(int(m_model->selectedSection())));
    // Compared before m_shownSection is overwritten. Going from Documents to Search gives true and
    // focuses the field; a snapshot arriving while Search is up comes through here again with both
    // sides equal, so it does not pull the focus away from where the user is. At first
    // m_shownSection is empty and differs from any section.
    const bool entering = m_shownSection != m_model->selectedSection();
    m_shownSection = m_model->selectedSection();
    switch (m_model->selectedSection()) {
    case Section::search:
        m_search->showSearch(m_model->query(), m_model->searchResults());
        // Entering Search puts the cursor in its field.
        if (entering)
            m_search->focusField();
        break;
    case Section::backlinks: showBacklinks(); break;
    // Documents and the graph need nothing here, as showSnapshot has already filled them.
    default: break;
    }
}

void KnowledgeWorkspaceView::showBacklinks() {
    m_backlinks->showBacklinks(m_model->selectedDocumentID(), m_model->selectedDocument(),
                               m_model->backlinksOfSelection());
}

void KnowledgeWorkspaceView::chooseFolder() {
    Platform::OpenPanelRequest request;
    request.title = kesto("Choose Markdown Workspace");
    request.chooseDirectories = true;
    // Beside the workspace open now, where its siblings are; else home.
    const std::optional<QUrl> &root = m_model->snapshot().rootURL();
    // The parent of the open root: for /data/notes the panel starts in /data. A root that is not a
    // local file has no such path and falls back to home.
    request.directory = root && root->isLocalFile() ? QFileInfo(root->toLocalFile()).absolutePath() : QDir::homePath();
    // The panel may answer after the view is gone, so the callback holds a guarded pointer instead
    // of this. An empty list, as from a cancelled panel, leaves the open folder as it is.
    const QPointer<KnowledgeWorkspaceView> self(this);
    m_services.fileDialogs->chooseToOpen(window(), request, [self](QList<QUrl> urls) {
        if (self && !urls.isEmpty())
            self->m_model->openFolder(urls.constFirst());
    });
}

void KnowledgeWorkspaceView::presentError() {
    // A change to no message, as after a dismissal, must not raise another alert.
    if (!m_model->errorMessage())
        return;
    Platform::AlertRequest alert;
    alert.messageText = kesto("Workspace Error");
    alert.informativeText = m_model->errorMessage().value_or(kesto("Unknown error"));
    alert.style = Platform::AlertRequest::Style::warning;
    alert.buttons = {{kesto("OK"), Platform::AlertButton::Role::reject}};
    // The callback needs only the model, which dies with the view, so the guard is on the model.
    // Whatever the response, the error counts as dismissed.
    const QPointer<KnowledgeWorkspaceModel> model(m_model);
    m_services.alerts->present(window(), alert, [model](Platform::AlertResponse) {
        if (model)
            model->dismissError();
    });
}
