/*
 * Shows a caption above a stack of two pages, the message and the document list, of which one is
 * visible at a time. The owner sets the caption separately, since showDocuments and showMessage
 * change the pages alone. The message page is added first, so it is the current one, with empty
 * texts, until either method is called.
 */
#include "OfficialWorkspaceUI/WorkspaceResultArea.h"

#include "OfficialWorkspaceUI/WorkspaceCountCaption.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentList.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentListModel.h"
#include "OfficialWorkspaceUI/WorkspaceLabel.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/PDFRoleLabel.h"

#include <QStackedWidget>
#include <QVBoxLayout>

WorkspaceResultArea::WorkspaceResultArea(const QString &captionName, const QString &listName, const QString &listTitle,
                                         QWidget *parent)
    : QWidget(parent) {
    using Role = CorvaneAppearance::Role;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_caption = new WorkspaceCountCaption(this);
    m_caption->setObjectName(captionName);
    stack->addWidget(m_caption);
    m_area = new QStackedWidget(this);

    // The two-line message of an empty list.
    m_message = new QWidget(m_area);
    auto *lines = new QVBoxLayout(m_message);
    lines->setContentsMargins(0, 30, 0, 0);
    lines->setSpacing(7);
    m_messageTitle = workspaceLabel({}, Role::ink, CorvaneAppearance::systemFont(15, QFont::DemiBold), m_message);
    m_messageTitle->setObjectName(QStringLiteral("workspaceEmptyTitle"));
    m_messageDetail = workspaceLabel({}, Role::muted, CorvaneAppearance::systemFont(13), m_message);
    m_messageDetail->setObjectName(QStringLiteral("workspaceEmptyDetail"));
    lines->addWidget(m_messageTitle);
    lines->addWidget(m_messageDetail);
    lines->addStretch(1);
    m_area->addWidget(m_message);

    m_list = new WorkspaceDocumentList(m_area);
    m_list->setObjectName(listName);
    m_list->setAccessibleName(listTitle);
    m_area->addWidget(m_list);
    stack->addWidget(m_area, 1);
}

void WorkspaceResultArea::setCaption(const QString &text) {
    m_caption->setText(text);
}

// The lists are taken by value and moved on into the model, so a caller that moves them in, as
// showItems does, avoids a copy. The rows are set before the page is switched, so the list appears
// with its new content.
void WorkspaceResultArea::showDocuments(QList<WorkspaceDocument> documents, QStringList excerpts) {
    m_list->listModel().setItems(std::move(documents), std::move(excerpts));
    m_area->setCurrentWidget(m_list);
}

void WorkspaceResultArea::showMessage(const QString &title, const QString &detail) {
    // The list is emptied although it is about to be hidden, so list() does not keep offering rows
    // of an earlier result.
    m_list->listModel().setItems({});
    m_messageTitle->setText(title);
    m_messageDetail->setText(detail);
    m_area->setCurrentWidget(m_message);
}
