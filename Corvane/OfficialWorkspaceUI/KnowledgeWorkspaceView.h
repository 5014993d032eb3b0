#pragma once

#include "KnowledgeWorkspaceProviding.h"
#include "KnowledgeWorkspaceServices.h"
#include "WorkspaceSnapshot.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class FilledButton;
class PDFRoleLabel;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QAction;
class WorkspaceCountCaption;
class WorkspaceDocumentList;
class WorkspaceGraphCanvas;
class WorkspaceSidebarRow;

// The content of the workspace window: the header with the folder controls, the sidebar with the
// open folder and the four sections, and the detail area with the empty state or the selected
// section. It knows the workspace only through its provider, follows the provider's snapshots
// while it is shown, and opens documents through the action it was given. Main thread only.
class KnowledgeWorkspaceView : public QWidget {
    Q_OBJECT

public:
    enum class Section { documents, search, backlinks, graph };
    static constexpr std::array<Section, 4> sections{Section::documents, Section::search, Section::backlinks,
                                                     Section::graph};
    static QString rawValue(Section section);
    // Only an exact, case-sensitive raw value names a section.
    static std::optional<Section> section(const QString &rawValue);
    static QString systemImage(Section section);

    // The singular key for exactly 1, the plural one otherwise, looked up in "Kesto", with the
    // count put in for "%lld".
    static QString localizedCount(qint64 count, const char *singular, const char *plural);

    KnowledgeWorkspaceView(std::shared_ptr<KnowledgeWorkspaceProviding> provider,
                           std::function<void(const QUrl &)> openDocument, KnowledgeWorkspaceServices services = {},
                           QWidget *parent = nullptr);
    ~KnowledgeWorkspaceView() override;

    const WorkspaceSnapshot &snapshot() const { return m_snapshot; }
    Section selectedSection() const { return m_selectedSection; }
    void setSelectedSection(Section section);
    const std::optional<QString> &selectedDocumentID() const { return m_selectedDocumentID; }
    void setSelectedDocumentID(std::optional<QString> id);
    const QString &query() const { return m_query; }
    const QList<WorkspaceSearchResult> &searchResults() const { return m_searchResults; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isRefreshing() const { return m_runningOperations > 0; }

    void chooseFolder();
    void refreshFolder();
    void closeFolder();
    void syncFromProvider();
    void runSearch();
    void clearSearch();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> runFolderOperation(QPointer<KnowledgeWorkspaceView> self,
                                                std::shared_ptr<KnowledgeWorkspaceProviding> provider,
                                                std::optional<QUrl> folder);
    QWidget *makeHeader();
    QWidget *makeSidebar();
    QWidget *makeEmptyState();
    QWidget *makeDocumentsSection();
    QWidget *makeSearchSection();
    QWidget *makeBacklinksSection();
    QWidget *makeGraphSection();
    WorkspaceDocumentList *makeList(QWidget *parent);
    void applySnapshot(const WorkspaceSnapshot &snapshot);
    void showError(const QString &message);
    void operationEnded();
    void updateFolderChrome();
    void updateDetail();
    void updateDocumentsSection();
    void updateSearchSection();
    void updateBacklinksSection();
    void updateGraphSection();
    void fillPicker();
    // By value: selecting can rebuild the list that held the row.
    void openFromList(WorkspaceDocument document);

    std::shared_ptr<KnowledgeWorkspaceProviding> m_provider;
    std::function<void(const QUrl &)> m_openDocument;
    KnowledgeWorkspaceServices m_services;
    WorkspaceSnapshot m_snapshot;
    Section m_selectedSection = Section::documents;
    std::optional<QString> m_selectedDocumentID;
    QString m_query;
    QList<WorkspaceSearchResult> m_searchResults;
    std::optional<QString> m_errorMessage;
    // Open and refresh operations still running: the busy state lasts until the last one ends.
    int m_runningOperations = 0;
    QMetaObject::Connection m_updates;
    bool m_pickerStale = true;

    FilledButton *m_refreshButton = nullptr;
    FilledButton *m_closeButton = nullptr;
    PDFRoleLabel *m_folderName = nullptr;
    QWidget *m_sidebarFooter = nullptr;
    PDFRoleLabel *m_documentCount = nullptr;
    QList<WorkspaceSidebarRow *> m_sidebarRows;
    QStackedWidget *m_detail = nullptr;
    QWidget *m_emptyState = nullptr;
    QList<QWidget *> m_sectionPages;

    WorkspaceCountCaption *m_documentsCaption = nullptr;
    QStackedWidget *m_documentsArea = nullptr;
    WorkspaceDocumentList *m_documentsList = nullptr;

    QLineEdit *m_searchField = nullptr;
    QAction *m_clearSearch = nullptr;
    WorkspaceCountCaption *m_searchCaption = nullptr;
    QStackedWidget *m_searchArea = nullptr;
    PDFRoleLabel *m_searchMessageTitle = nullptr;
    PDFRoleLabel *m_searchMessageDetail = nullptr;
    WorkspaceDocumentList *m_searchList = nullptr;

    QComboBox *m_picker = nullptr;
    WorkspaceCountCaption *m_backlinksCaption = nullptr;
    QStackedWidget *m_backlinksArea = nullptr;
    PDFRoleLabel *m_backlinksMessageTitle = nullptr;
    PDFRoleLabel *m_backlinksMessageDetail = nullptr;
    WorkspaceDocumentList *m_backlinksList = nullptr;

    WorkspaceCountCaption *m_graphCaption = nullptr;
    WorkspaceGraphCanvas *m_graphCanvas = nullptr;
};
