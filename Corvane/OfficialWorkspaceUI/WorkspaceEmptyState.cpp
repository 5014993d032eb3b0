/*
 * Builds a fixed column of symbol, title, hint and button, all in the constructor. The widget does
 * not open a folder itself: a click on the button is passed on as chooseFolderRequested, and
 * whoever connects to that signal acts on it.
 */
#include "OfficialWorkspaceUI/WorkspaceEmptyState.h"

#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"
#include "OfficialWorkspaceUI/WorkspaceLabel.h"
#include "OfficialWorkspaceUI/WorkspaceSymbol.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/FilledButton.h"
#include "appearance/PDFRoleLabel.h"

#include <QFontMetrics>
#include <QVBoxLayout>

WorkspaceEmptyState::WorkspaceEmptyState(QWidget *parent) : QWidget(parent) {
    using Role = CorvaneAppearance::Role;
    const auto kesto = [](const char *text) { return KnowledgeWorkspaceModel::kesto(text); };
    setObjectName(QStringLiteral("workspaceEmptyState"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(48, 90, 48, 0);
    stack->setSpacing(15);
    stack->addWidget(new WorkspaceSymbol(QStringLiteral("folder.badge.plus"), Role::blue, 33, this));
    auto *title =
        workspaceLabel(kesto("Open a folder to get started."), Role::ink, CorvaneAppearance::displayFont(45), this);
    // Lets the large title break into lines when the widget is narrow.
    title->setWordWrap(true);
    stack->addWidget(title);
    stack->addWidget(workspaceLabel(kesto("Choose a folder containing Markdown documents."), Role::muted,
                                    CorvaneAppearance::systemFont(15), this));
    stack->addSpacing(10);
    const QString chooseText = kesto("Choose Folder…");
    const QFont font = CorvaneAppearance::systemFont(14, QFont::Medium);
    // The size is fixed from the text, measured in the same font the button is given below; the
    // two must stay the same. A label 100 px wide makes a button of 136 × 36.
    auto *choose = new FilledButton(chooseText, {}, {Role::blue, std::nullopt, Role::accentText, 6},
                                    QSize(QFontMetrics(font).horizontalAdvance(chooseText) + 36, 36), this);
    choose->setFont(font);
    choose->setObjectName(QStringLiteral("workspaceEmptyChooseFolderButton"));
    connect(choose, &QAbstractButton::clicked, this, &WorkspaceEmptyState::chooseFolderRequested);
    stack->addWidget(choose);
    // Takes up the spare height, which keeps the column at the top.
    stack->addStretch(1);
}
