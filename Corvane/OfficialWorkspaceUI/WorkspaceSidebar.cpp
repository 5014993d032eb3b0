/*
 * Shows the open folder, the choice of section and the document count, all of it told by the
 * owner. A row that becomes checked leads to sectionChosen; the owner confirms the choice with
 * setSelectedSection, which moves the highlight. The rows are created in the order of
 * Model::sections, and the two lists are matched by index from then on.
 */
#include "OfficialWorkspaceUI/WorkspaceSidebar.h"

#include "OfficialWorkspaceUI/WorkspaceLabel.h"
#include "OfficialWorkspaceUI/WorkspaceSidebarRow.h"
#include "OfficialWorkspaceUI/WorkspaceSymbol.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/PDFRoleLabel.h"
#include "appearance/Rule.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
using Role = CorvaneAppearance::Role;
using Model = KnowledgeWorkspaceModel;
} // namespace

WorkspaceSidebar::WorkspaceSidebar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspaceSidebar"));
    setFixedWidth(218);
    CorvaneAppearance::bindBackground(this, Role::rail);
    setAutoFillBackground(true);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    QFont mono = CorvaneAppearance::monoFont(10);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    auto *caption = workspaceLabel(Model::kesto("LOCAL FOLDER"), Role::muted, mono, this);
    caption->setContentsMargins(20, 26, 20, 0);
    stack->addWidget(caption);

    auto *folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(20, 13, 20, 19);
    folderRow->setSpacing(9);
    folderRow->addWidget(new WorkspaceSymbol(QStringLiteral("folder.fill"), Role::blue, 16, this));
    m_folderName = workspaceLabel({}, Role::ink, CorvaneAppearance::systemFont(13, QFont::DemiBold), this);
    m_folderName->setObjectName(QStringLiteral("workspaceFolderName"));
    m_folderName->setMaximumLines(1);
    // The Ignored policy keeps a long folder name from asking for more width than the sidebar's
    // fixed 218; the label takes what the row has left.
    m_folderName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folderRow->addWidget(m_folderName, 1);
    stack->addLayout(folderRow);

    auto *rule = new QHBoxLayout;
    rule->setContentsMargins(23, 0, 23, 18);
    rule->addWidget(new Rule(this));
    stack->addLayout(rule);

    // The section's raw value serves twice: as the key for the translated title and as the end of
    // the row's object name.
    for (Model::Section section : Model::sections) {
        auto *row = new WorkspaceSidebarRow(Model::kesto(Model::rawValue(section).toUtf8().constData()),
                                            Model::systemImage(section), this);
        row->setObjectName(QStringLiteral("workspaceSection") + Model::rawValue(section));
        // toggled, not clicked: a screen reader's toggle action checks the row without a click.
        connect(row, &QAbstractButton::toggled, this, [this, section](bool on) {
            // When the selection moves, the old row is unchecked and toggles too; that half of the
            // change is not a choice and is dropped.
            if (on)
                emit sectionChosen(section);
        });
        auto *around = new QHBoxLayout;
        around->setContentsMargins(10, 0, 10, 6);
        around->addWidget(row);
        stack->addLayout(around);
        // setSelectedSection relies on row i belonging to section i, so rows must be appended here
        // in loop order and none left out.
        m_rows.append(row);
    }
    stack->addStretch(1);

    m_footer = new QWidget(this);
    auto *footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(23, 0, 23, 32);
    footer->setSpacing(18);
    footer->addWidget(new Rule(m_footer));
    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(7);
    countRow->addWidget(new WorkspaceSymbol(QStringLiteral("internaldrive"), Role::muted, 14, m_footer));
    m_documentCount = workspaceLabel({}, Role::muted, CorvaneAppearance::systemFont(12), m_footer);
    m_documentCount->setObjectName(QStringLiteral("workspaceDocumentCount"));
    countRow->addWidget(m_documentCount, 1);
    footer->addLayout(countRow);
    stack->addWidget(m_footer);
}

// Call it again whenever the folder or the count changes. Without a folder the footer is hidden,
// so the count written below is not seen.
void WorkspaceSidebar::showFolder(const std::optional<QUrl> &root, qint64 documentCount) {
    m_folderName->setText(root ? QFileInfo(root->toLocalFile()).fileName() : Model::kesto("No folder selected"));
    // A path that ends in a slash has no file name: for "/" fileName() is empty, and the whole
    // path is shown so that the line is not blank.
    if (root && m_folderName->text().isEmpty())
        m_folderName->setText(root->toLocalFile());
    m_footer->setVisible(root.has_value());
    m_documentCount->setText(Model::localizedCount(documentCount, "%lld document", "%lld documents"));
}

// Visits all rows, so the earlier selection is cleared in the same pass. A row that was not
// checked before toggles here, so sectionChosen is emitted for a selection made by code as well; a
// slot that calls back into this method ends there, because the row is then already checked.
void WorkspaceSidebar::setSelectedSection(Model::Section section) {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setSelected(Model::sections[i] == section);
}
