#pragma once

#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"
#include "OfficialWorkspaceUI/KnowledgeWorkspaceServices.h"
#include "workspace/KnowledgeWorkspaceProviding.h"
#include "workspace/WorkspaceSnapshot.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class WorkspaceBacklinksSection;
class WorkspaceDocumentList;
class WorkspaceDocumentsSection;
class WorkspaceEmptyState;
class WorkspaceGraphSection;
class WorkspaceHeaderBar;
class WorkspaceSearchSection;
class WorkspaceSidebar;

// The content of the workspace window: the header with the folder controls, the sidebar with the
// open folder and the four sections, and the detail area with the empty state or the selected
// section. Its state lives in its KnowledgeWorkspaceModel; the view wires the model's changes to
// the section widgets and their intents back to the model, follows the provider's snapshots while
// it is shown, and opens documents through the action it was given. Main thread only.
class KnowledgeWorkspaceView : public QWidget {
    Q_OBJECT

public:
    using Section = KnowledgeWorkspaceModel::Section;
    static constexpr auto sections = KnowledgeWorkspaceModel::sections;
    static QString rawValue(Section section) { return KnowledgeWorkspaceModel::rawValue(section); }
    static std::optional<Section> section(const QString &raw) { return KnowledgeWorkspaceModel::section(raw); }
    static QString systemImage(Section section) { return KnowledgeWorkspaceModel::systemImage(section); }
    static QString localizedCount(qint64 count, const char *singular, const char *plural) {
        return KnowledgeWorkspaceModel::localizedCount(count, singular, plural);
    }

    KnowledgeWorkspaceView(std::shared_ptr<KnowledgeWorkspaceProviding> provider,
                           std::function<void(const QUrl &)> openDocument, KnowledgeWorkspaceServices services,
                           QWidget *parent = nullptr);
    ~KnowledgeWorkspaceView() override;

    KnowledgeWorkspaceModel &model() const { return *m_model; }
    const WorkspaceSnapshot &snapshot() const { return m_model->snapshot(); }
    Section selectedSection() const { return m_model->selectedSection(); }
    void setSelectedSection(Section section) { m_model->setSelectedSection(section); }
    const std::optional<QString> &selectedDocumentID() const { return m_model->selectedDocumentID(); }
    void setSelectedDocumentID(std::optional<QString> id) { m_model->setSelectedDocumentID(std::move(id)); }
    const QString &query() const { return m_model->query(); }
    const QList<WorkspaceSearchResult> &searchResults() const { return m_model->searchResults(); }
    const std::optional<QString> &errorMessage() const { return m_model->errorMessage(); }
    bool isRefreshing() const { return m_model->isRefreshing(); }

    // Asks for a folder in the open panel and opens the chosen one.
    void chooseFolder();
    void refreshFolder() { m_model->refreshFolder(); }
    void closeFolder() { m_model->closeFolder(); }
    void syncFromProvider() { m_model->syncFromProvider(); }
    void runSearch() { m_model->runSearch(); }
    void clearSearch() { m_model->clearSearch(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void wireList(WorkspaceDocumentList *list);
    void showSnapshot();
    void showSelection();
    void showDetail();
    void showBacklinks();
    void presentError();
    void applyRoles();

    KnowledgeWorkspaceModel *m_model;
    std::function<void(const QUrl &)> m_openDocument;
    KnowledgeWorkspaceServices m_services;

    WorkspaceHeaderBar *m_header = nullptr;
    WorkspaceSidebar *m_sidebar = nullptr;
    QStackedWidget *m_detail = nullptr;
    WorkspaceEmptyState *m_emptyState = nullptr;
    QList<QWidget *> m_sectionPages;
    WorkspaceDocumentsSection *m_documents = nullptr;
    WorkspaceSearchSection *m_search = nullptr;
    std::optional<Section> m_shownSection; // the section whose page was last shown
    WorkspaceBacklinksSection *m_backlinks = nullptr;
    WorkspaceGraphSection *m_graph = nullptr;
};
