/*
 * Shows which documents link to the selected one, with a picker to change the selection.
 * setDocuments only stores the list and marks the picker stale; the next showBacklinks refills it,
 * moves it to the selection and then shows rows or a message. A choice in the picker is only
 * announced through documentPicked, and the section changes when its owner calls showBacklinks
 * again.
 */
#include "OfficialWorkspaceUI/WorkspaceBacklinksSection.h"

#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentPicker.h"
#include "OfficialWorkspaceUI/WorkspaceLabel.h"
#include "OfficialWorkspaceUI/WorkspaceResultArea.h"
#include "OfficialWorkspaceUI/WorkspaceSectionHeader.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/PDFRoleLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
using Role = CorvaneAppearance::Role;
QString kesto(const char *text) {
    return KnowledgeWorkspaceModel::kesto(text);
}
} // namespace

WorkspaceBacklinksSection::WorkspaceBacklinksSection(QWidget *parent) : QWidget(parent) {
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new WorkspaceSectionHeader(kesto("Backlinks"),
                                                kesto("See the documents that link to a selected note."), 24, this));
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(0, 0, 0, 22);
    // The same 8 is subtracted in the picker's maximum width below, so the two must change
    // together. With a title 62 wide the picker may take 290, and 62 + 8 + 290 makes 360.
    pickerRow->setSpacing(8);
    auto *pickerTitle = workspaceLabel(kesto("Document"), Role::ink, CorvaneAppearance::systemFont(13), this);
    pickerRow->addWidget(pickerTitle);
    m_picker = new WorkspaceDocumentPicker(this);
    m_picker->setObjectName(QStringLiteral("workspaceBacklinksPicker"));
    m_picker->setAccessibleName(kesto("Document"));
    // The title and the picker together are at most 360 wide; within that the picker is as wide
    // as its longest title, and narrower when the section is.
    m_picker->setMaximumWidth(360 - pickerTitle->sizeHint().width() - 8);
    // QComboBox sends activated only for a choice by the user, so setting the index in fillPicker
    // does not come back here. The item's data is a row in m_documents: the second document is
    // item 2 with data 1. The first item carries -1, fails the range check and is reported as no
    // document.
    connect(m_picker, &QComboBox::activated, this, [this](int item) {
        const int row = m_picker->itemData(item).toInt();
        if (row >= 0 && row < m_documents.size())
            emit documentPicked(m_documents.at(row).id());
        else
            emit documentPicked(std::nullopt);
    });
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    stack->addLayout(pickerRow);
    m_results = new WorkspaceResultArea(QStringLiteral("workspaceBacklinksCaption"),
                                        QStringLiteral("workspaceBacklinksList"), kesto("Backlinks"), this);
    stack->addWidget(m_results, 1);

    // The picker draws through its palette: give it the roles, now and on every appearance change.
    applyRoles();
    connect(&CorvaneAppearance::shared(), &CorvaneAppearance::changed, this, &WorkspaceBacklinksSection::applyRoles);
}

void WorkspaceBacklinksSection::applyRoles() {
    QPalette picker = m_picker->palette();
    for (auto role : {QPalette::Button, QPalette::Base})
        picker.setColor(role, CorvaneAppearance::controlBackground());
    for (auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        picker.setColor(role, CorvaneAppearance::color(Role::ink));
    m_picker->setPalette(picker);
}

void WorkspaceBacklinksSection::setDocuments(const QList<WorkspaceDocument> &documents) {
    // QList shares its data until one side changes it, so keeping the list costs little even for a
    // large workspace.
    m_documents = documents;
    m_pickerStale = true;
}

void WorkspaceBacklinksSection::fillPicker(const std::optional<QString> &selectedID) {
    // Filled when the section shows, not on every snapshot: a workspace of 10,000 documents
    // should not rebuild a menu nobody looks at.
    if (m_pickerStale) {
        // Clearing and adding items moves the current index; with signals blocked, that is not
        // heard as a change of choice.
        const QSignalBlocker blocker(m_picker);
        m_picker->clear();
        // This extra first item puts each document one place after its row, which the search below
        // makes up for.
        m_picker->addItem(kesto("Choose a document"), -1);
        for (qsizetype i = 0; i < m_documents.size(); ++i)
            m_picker->addItem(m_documents.at(i).title(), int(i));
        m_pickerStale = false;
    }
    // Item 0 stays when nothing is selected or the id is not among the documents. An id found at
    // row 4 gives item 5, and where an id repeats the first row wins.
    int item = 0;
    if (selectedID)
        for (qsizetype i = 0; i < m_documents.size(); ++i)
            if (m_documents.at(i).id() == *selectedID) {
                item = int(i) + 1;
                break;
            }
    const QSignalBlocker blocker(m_picker);
    // Done on every call, as the selection can change while the documents stay the same.
    m_picker->setCurrentIndex(item);
}

void WorkspaceBacklinksSection::showBacklinks(const std::optional<QString> &selectedID,
                                              const std::optional<WorkspaceDocument> &subject,
                                              const QList<WorkspaceReference> &backlinks) {
    fillPicker(selectedID);
    m_results->setCaption(KnowledgeWorkspaceModel::localizedCount(backlinks.size(), "%lld backlink", "%lld backlinks"));
    // The subject decides what is shown, not the selected id: without a subject any backlinks
    // passed in are left out, and the message asks for a document. With a subject but no backlinks
    // the message says so, under a caption that counts 0.
    if (subject && !backlinks.isEmpty()) {
        // Each row shows the linking document, not the subject.
        m_results->showItems(
            backlinks, [](const WorkspaceReference &reference) { return reference.source(); },
            [](const WorkspaceReference &reference) { return reference.context(); });
        return;
    }
    m_results->showMessage(subject ? kesto("No backlinks") : kesto("Choose a document"),
                           subject ? kesto("No documents link to this note yet.")
                                   : kesto("Select a document to see its backlinks."));
}
