/*
 * Lays out the workspace's top bar and turns clicks on its buttons into signals; it opens,
 * refreshes or closes nothing itself. The owner acts on those signals and reports back through
 * setFolderOpen and setRefreshEnabled. Those two are independent: one decides whether buttons are
 * shown, the other whether the refresh button can be pressed.
 */
#include "OfficialWorkspaceUI/WorkspaceHeaderBar.h"

#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"
#include "OfficialWorkspaceUI/WorkspaceLabel.h"
#include "OfficialWorkspaceUI/WorkspaceSymbol.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/FilledButton.h"
#include "appearance/PDFRoleLabel.h"
#include "appearance/Rule.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Role = CorvaneAppearance::Role;

QString kesto(const char *text) {
    return KnowledgeWorkspaceModel::kesto(text);
}

// A header button: icon and title (or the icon alone) on paper with a line around.
FilledButton *headerButton(const QString &systemImage, const QString &title, bool iconOnly, const char *name,
                           QWidget *parent) {
    const QFont font = CorvaneAppearance::systemFont(12, QFont::Medium);
    const QFontMetrics metrics(font);
    // The button has a fixed width, so it is measured from the same font that is set on it below.
    // With a font height of 15 and a title 90 wide it is 10 + 15 + 7 + 90 + 10 = 132.
    const int width = iconOnly ? 42 : 10 + metrics.height() + 7 + metrics.horizontalAdvance(title) + 10;
    auto *button = new FilledButton(iconOnly ? QString() : title, systemImage, {Role::paper, Role::line, Role::ink, 6},
                                    QSize(width, 32), parent);
    button->setFont(font);
    button->setObjectName(QLatin1String(name));
    // An icon-only button is built with an empty text, so the title reaches the user through the
    // accessible name and the tooltip.
    button->setAccessibleName(title);
    button->setToolTip(title);
    return button;
}

} // namespace

WorkspaceHeaderBar::WorkspaceHeaderBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspaceHeader"));
    // 57 for the bar and 1 for the rule below it; the three heights must change together.
    setFixedHeight(58);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(57);
    auto *row = new QHBoxLayout(bar);
    // 20 px, not room for window buttons: the desktop draws the title bar above the content.
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);
    row->addWidget(new WorkspaceSymbol(QStringLiteral("folder"), Role::blue, 17, this));
    row->addWidget(
        workspaceLabel(kesto("Workspace"), Role::ink, CorvaneAppearance::systemFont(14, QFont::DemiBold), this));
    row->addSpacing(12);
    // The stretch takes the spare width, which keeps the title at the left and the buttons at the
    // right.
    row->addStretch(1);
    auto *choose =
        headerButton(QStringLiteral("folder"), kesto("Choose Folder…"), false, "workspaceChooseFolderButton", this);
    connect(choose, &QAbstractButton::clicked, this, &WorkspaceHeaderBar::chooseFolderRequested);
    row->addWidget(choose);
    m_refreshButton =
        headerButton(QStringLiteral("arrow.clockwise"), kesto("Refresh"), true, "workspaceRefreshButton", this);
    connect(m_refreshButton, &QAbstractButton::clicked, this, &WorkspaceHeaderBar::refreshRequested);
    row->addWidget(m_refreshButton);
    m_closeButton =
        headerButton(QStringLiteral("xmark"), kesto("Close folder"), true, "workspaceCloseFolderButton", this);
    connect(m_closeButton, &QAbstractButton::clicked, this, &WorkspaceHeaderBar::closeFolderRequested);
    row->addWidget(m_closeButton);
    column->addWidget(bar);
    auto *rule = new Rule(this);
    rule->setFixedHeight(1);
    column->addWidget(rule);
}

// Both buttons act on an open folder, so they appear and disappear together. The enabled state of
// the refresh button is left untouched.
void WorkspaceHeaderBar::setFolderOpen(bool open) {
    m_refreshButton->setVisible(open);
    m_closeButton->setVisible(open);
}

void WorkspaceHeaderBar::setRefreshEnabled(bool enabled) {
    m_refreshButton->setEnabled(enabled);
}
