/*
 * Stacks two labels in a column whose one margin is the caller's value at the bottom, so the
 * distance to the content below belongs to the header and the section need not add spacing.
 */
#include "OfficialWorkspaceUI/WorkspaceSectionHeader.h"

#include "OfficialWorkspaceUI/WorkspaceLabel.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/PDFRoleLabel.h"

#include <QVBoxLayout>

WorkspaceSectionHeader::WorkspaceSectionHeader(const QString &title, const QString &subtitle, int below,
                                               QWidget *parent)
    : QWidget(parent) {
    using Role = CorvaneAppearance::Role;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, below);
    stack->setSpacing(5);
    stack->addWidget(workspaceLabel(title, Role::ink, CorvaneAppearance::displayFont(43), this));
    auto *sub = workspaceLabel(subtitle, Role::muted, CorvaneAppearance::systemFont(15), this);
    sub->setWordWrap(true);
    stack->addWidget(sub);
}
