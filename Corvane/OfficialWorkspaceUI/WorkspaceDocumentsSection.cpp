/*
 * Stacks a header over a result area and fills that area from a list of documents. showDocuments
 * sets the caption and then chooses between the rows and a message, so each call replaces what the
 * caption says.
 */
#include "OfficialWorkspaceUI/WorkspaceDocumentsSection.h"

#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"
#include "OfficialWorkspaceUI/WorkspaceResultArea.h"
#include "OfficialWorkspaceUI/WorkspaceSectionHeader.h"

#include <QVBoxLayout>

namespace {
QString kesto(const char *text) {
    return KnowledgeWorkspaceModel::kesto(text);
}
} // namespace

WorkspaceDocumentsSection::WorkspaceDocumentsSection(QWidget *parent) : QWidget(parent) {
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new WorkspaceSectionHeader(kesto("Documents"),
                                                kesto("Browse the Markdown files in your local folder."), 27, this));
    // The parent given here owns the area; m_results is only a pointer to it.
    m_results = new WorkspaceResultArea(QStringLiteral("workspaceDocumentsCaption"),
                                        QStringLiteral("workspaceDocumentsList"), kesto("Documents"), this);
    // The stretch gives the area the height the header leaves.
    stack->addWidget(m_results, 1);
}

void WorkspaceDocumentsSection::showDocuments(const QList<WorkspaceDocument> &documents) {
    // Set before the empty check, so a folder with no documents still gets its count of zero.
    m_results->setCaption(KnowledgeWorkspaceModel::localizedCount(documents.size(), "%lld document", "%lld documents"));
    if (documents.isEmpty())
        m_results->showMessage(kesto("No Markdown documents"),
                               kesto("Add Markdown files to this folder, then refresh."));
    else
        m_results->showDocuments(documents);
}
