#pragma once

#include "workspace/KnowledgeWorkspaceProviding.h"
#include "workspace/WorkspaceSnapshot.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
#include <memory>
#include <optional>

// The state of the workspace window apart from any widget: the provider's snapshot it shows, the
// section, the one document selection of the window, the search query and its results, the
// message of the last failed folder operation and how many folder operations still run. Folder
// operations run as tasks against the provider; the model follows the provider's snapshots while
// it watches. Main thread only; each change of state emits its signal.
class KnowledgeWorkspaceModel : public QObject {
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
    // A text of the strings table "Kesto", the English text as key and default.
    static QString kesto(const char *text);

    explicit KnowledgeWorkspaceModel(std::shared_ptr<KnowledgeWorkspaceProviding> provider, QObject *parent = nullptr);
    ~KnowledgeWorkspaceModel() override;

    const WorkspaceSnapshot &snapshot() const { return m_snapshot; }
    bool isFolderOpen() const { return m_snapshot.rootURL().has_value(); }
    Section selectedSection() const { return m_selectedSection; }
    void setSelectedSection(Section section);
    const std::optional<QString> &selectedDocumentID() const { return m_selectedDocumentID; }
    void setSelectedDocumentID(std::optional<QString> id);
    // The first document of the snapshot with the selected id; none when nothing matches.
    std::optional<WorkspaceDocument> selectedDocument() const;
    // What links to the selected document, asked of the provider each time.
    QList<WorkspaceReference> backlinksOfSelection() const;
    const QString &query() const { return m_query; }
    // A changed query runs the search at once.
    void setQuery(const QString &query);
    const QList<WorkspaceSearchResult> &searchResults() const { return m_searchResults; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void dismissError();
    bool isRefreshing() const { return m_runningOperations > 0; }

    // Follows the provider's snapshots, starting with its current one, until stopWatching().
    void startWatching();
    void stopWatching();

    void openFolder(const QUrl &folder);
    void refreshFolder();
    void closeFolder();
    void syncFromProvider();
    void runSearch();
    void clearSearch();

signals:
    void snapshotChanged();
    void selectedSectionChanged();
    void selectedDocumentChanged();
    void searchChanged();
    void busyChanged();
    void errorMessageChanged();

private:
    static QCoro::Task<void> runFolderOperation(QPointer<KnowledgeWorkspaceModel> self,
                                                std::shared_ptr<KnowledgeWorkspaceProviding> provider,
                                                std::optional<QUrl> folder);
    void applySnapshot(const WorkspaceSnapshot &snapshot);
    void operationStarted();
    void operationEnded();
    void setErrorMessage(std::optional<QString> message);

    std::shared_ptr<KnowledgeWorkspaceProviding> m_provider;
    WorkspaceSnapshot m_snapshot;
    Section m_selectedSection = Section::documents;
    std::optional<QString> m_selectedDocumentID;
    QString m_query;
    QList<WorkspaceSearchResult> m_searchResults;
    std::optional<QString> m_errorMessage;
    // Open and refresh operations still running: the busy state lasts until the last one ends.
    int m_runningOperations = 0;
    QMetaObject::Connection m_updates;
};
