/*
 * Creates the label with a placeholder size and weight, then replaces both with the given font.
 */
#include "OfficialWorkspaceUI/WorkspaceLabel.h"

#include "appearance/PDFRoleLabel.h"

PDFRoleLabel *workspaceLabel(const QString &text, CorvaneAppearance::Role role, const QFont &font, QWidget *parent) {
    auto *made = new PDFRoleLabel(text, role, 12, QFont::Normal, parent);
    made->setFont(font);
    return made;
}
