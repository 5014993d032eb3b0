#pragma once

#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

class PDFRoleLabel;
class WorkspaceSidebarRow;

// The workspace sidebar: "LOCAL FOLDER" with the open folder's name, one row per section and,
// while a folder is open, the count of its documents at the foot.
class WorkspaceSidebar : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceSidebar(QWidget *parent = nullptr);
    void showFolder(const std::optional<QUrl> &root, qint64 documentCount);
    void setSelectedSection(KnowledgeWorkspaceModel::Section section);

signals:
    void sectionChosen(KnowledgeWorkspaceModel::Section section);

private:
    PDFRoleLabel *m_folderName;
    QList<WorkspaceSidebarRow *> m_rows;
    QWidget *m_footer;
    PDFRoleLabel *m_documentCount;
};
