/*
 * Holds what the workspace window shows and passes its requests to the provider. New content
 * arrives by two paths, the watched updates and the end of a folder operation, and both replace
 * the snapshot first and then rerun the search, so that results match the content. Folder
 * operations are coroutines that may outlive the model, so they hold it weakly and the provider
 * strongly. A counter of running operations gives the busy state.
 */
#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"

#include "foundation/CancellationError.h"
#include "foundation/CorvaneError.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The description serves as the key in the strings table; one without a translation comes back
// unchanged.
QString errorText(const std::exception &error) {
    return KnowledgeWorkspaceModel::kesto(CorvaneError::descriptionOf(error).toUtf8().constData());
}

} // namespace

QString KnowledgeWorkspaceModel::rawValue(Section section) {
    switch (section) {
    case Section::documents: return QStringLiteral("Documents");
    case Section::search: return QStringLiteral("Search");
    case Section::backlinks: return QStringLiteral("Backlinks");
    case Section::graph: return QStringLiteral("Graph");
    }
    return {};
}

std::optional<KnowledgeWorkspaceModel::Section> KnowledgeWorkspaceModel::section(const QString &raw) {
    for (Section candidate : sections)
        if (rawValue(candidate) == raw)
            return candidate;
    return std::nullopt;
}

QString KnowledgeWorkspaceModel::systemImage(Section section) {
    switch (section) {
    case Section::documents: return QStringLiteral("doc.on.doc");
    case Section::search: return QStringLiteral("magnifyingglass");
    case Section::backlinks: return QStringLiteral("arrowshape.turn.up.left.2");
    case Section::graph: return QStringLiteral("point.3.connected.trianglepath.dotted");
    }
    return {};
}

QString KnowledgeWorkspaceModel::kesto(const char *text) {
    return QCoreApplication::translate("Kesto", text);
}

// With "%lld notes" as plural, 3 gives "3 notes", and 0 takes the plural form too.
QString KnowledgeWorkspaceModel::localizedCount(qint64 count, const char *singular, const char *plural) {
    QString format = kesto(count == 1 ? singular : plural);
    return format.replace(QLatin1String("%lld"), QString::number(count));
}

// The snapshot is read through m_provider, which has to stay declared before m_snapshot, as
// members are initialised in declaration order. The provider must not be null.
KnowledgeWorkspaceModel::KnowledgeWorkspaceModel(std::shared_ptr<KnowledgeWorkspaceProviding> provider, QObject *parent)
    : QObject(parent), m_provider(std::move(provider)), m_snapshot(m_provider->snapshot()) {}

KnowledgeWorkspaceModel::~KnowledgeWorkspaceModel() {
    // The provider is shared and may live on after the model.
    disconnect(m_updates);
}

void KnowledgeWorkspaceModel::startWatching() {
    // A second call while connected does nothing, so one update is not handled twice.
    if (m_updates)
        return;
    const QPointer<KnowledgeWorkspaceModel> self(this);
    m_updates = m_provider->updates(this, [self](const WorkspaceSnapshot &snapshot) {
        if (!self)
            return;
        self->applySnapshot(snapshot);
        self->runSearch();
    });
}

void KnowledgeWorkspaceModel::stopWatching() {
    disconnect(m_updates);
    // With the handle emptied, a later startWatching() can connect again.
    m_updates = {};
}

void KnowledgeWorkspaceModel::applySnapshot(const WorkspaceSnapshot &snapshot) {
    m_snapshot = snapshot;
    emit snapshotChanged();
}

void KnowledgeWorkspaceModel::syncFromProvider() {
    applySnapshot(m_provider->snapshot());
    runSearch();
}

void KnowledgeWorkspaceModel::setSelectedSection(Section section) {
    m_selectedSection = section;
    emit selectedSectionChanged();
}

// The id is not checked against the snapshot. One that matches no document is kept, and
// selectedDocument() finds it again if a later snapshot contains it.
void KnowledgeWorkspaceModel::setSelectedDocumentID(std::optional<QString> id) {
    m_selectedDocumentID = std::move(id);
    emit selectedDocumentChanged();
}

std::optional<WorkspaceDocument> KnowledgeWorkspaceModel::selectedDocument() const {
    if (m_selectedDocumentID)
        for (const WorkspaceDocument &document : m_snapshot.documents())
            if (document.id() == *m_selectedDocumentID)
                return document;
    return std::nullopt;
}

QList<WorkspaceReference> KnowledgeWorkspaceModel::backlinksOfSelection() const {
    const std::optional<WorkspaceDocument> subject = selectedDocument();
    return subject ? m_provider->backlinks(subject->url()) : QList<WorkspaceReference>();
}

void KnowledgeWorkspaceModel::setQuery(const QString &query) {
    m_query = query;
    runSearch();
}

void KnowledgeWorkspaceModel::runSearch() {
    m_searchResults = m_provider->search(m_query);
    emit searchChanged();
}

void KnowledgeWorkspaceModel::clearSearch() {
    // Emptying a query that was there is a change of the query, which runs the search.
    const bool changed = !m_query.isEmpty();
    // The test above has to come before this line. Either way searchChanged() is emitted once: by
    // runSearch() for a query that was there, directly for one already empty.
    m_query.clear();
    m_searchResults.clear();
    if (changed)
        runSearch();
    else
        emit searchChanged();
}

void KnowledgeWorkspaceModel::openFolder(const QUrl &folder) {
    // Counted before the task starts, since the coroutine runs at once up to its first suspension
    // and could even end within this call. Letting go of the local task does not stop it.
    operationStarted();
    auto task = runFolderOperation(QPointer<KnowledgeWorkspaceModel>(this), m_provider, folder);
}

void KnowledgeWorkspaceModel::refreshFolder() {
    operationStarted();
    // No folder means refreshing the one the provider has open.
    auto task = runFolderOperation(QPointer<KnowledgeWorkspaceModel>(this), m_provider, std::nullopt);
}

// Static, with its arguments taken by value, so the coroutine keeps its own copies and touches no
// member through a this that may be gone.
QCoro::Task<void> KnowledgeWorkspaceModel::runFolderOperation(QPointer<KnowledgeWorkspaceModel> self,
                                                              std::shared_ptr<KnowledgeWorkspaceProviding> provider,
                                                              std::optional<QUrl> folder) {
    std::optional<QString> failure;
    bool succeeded = false;
    try {
        if (folder) {
            auto opening = provider->openWorkspace(*folder);
            co_await std::move(opening);
        } else {
            auto refreshing = provider->refresh();
            co_await std::move(refreshing);
        }
        succeeded = true;
    } catch (const CancellationError &) {
        // Overtaken by a later operation: that one reports, this one says nothing.
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // The model may have been deleted during the wait, so it is checked before any use.
    if (!self)
        co_return;
    // The new snapshot is in place before the busy state ends. A success leaves an earlier error
    // message standing.
    if (succeeded)
        self->syncFromProvider();
    if (failure)
        self->setErrorMessage(*failure);
    // Reached after success, failure and cancellation alike, to balance operationStarted(). If a
    // second operation overtakes the first, the count goes 2, 1, 0 and the model stays busy until
    // both have ended.
    self->operationEnded();
}

void KnowledgeWorkspaceModel::operationStarted() {
    ++m_runningOperations;
    emit busyChanged();
}

void KnowledgeWorkspaceModel::operationEnded() {
    // The count never falls below zero.
    m_runningOperations = std::max(0, m_runningOperations - 1);
    emit busyChanged();
}

void KnowledgeWorkspaceModel::setErrorMessage(std::optional<QString> message) {
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void KnowledgeWorkspaceModel::dismissError() {
    setErrorMessage(std::nullopt);
}

void KnowledgeWorkspaceModel::closeFolder() {
    // The provider closes first, so the sync at the end reads its state after closing. The query
    // is emptied before that sync, which searches again with the empty query and emits
    // searchChanged() a second time.
    m_provider->closeWorkspace();
    setSelectedDocumentID(std::nullopt);
    m_query.clear();
    m_searchResults.clear();
    emit searchChanged();
    syncFromProvider();
}
