#pragma once

#include "workspace/WorkspaceDocument.h"

#include <QListView>
#include <QPointer>

class QMenu;
class WorkspaceDocumentListModel;

// A scrolling list of workspace document rows over its own model. A click on a row asks to
// select and open its document (so do Enter and Space on the keyboard's current row); the context menu offers "Open" and "Show in Finder".
class WorkspaceDocumentList : public QListView {
    Q_OBJECT

public:
    explicit WorkspaceDocumentList(QWidget *parent = nullptr);
    WorkspaceDocumentListModel &listModel() const { return *m_model; }
    // The context menu of a row (shown by a right click; tests trigger its actions).
    QMenu *contextMenu(int row);

signals:
    void documentClicked(const WorkspaceDocument &document);
    void openRequested(const WorkspaceDocument &document);
    void revealRequested(const WorkspaceDocument &document);

protected:
    // Enter, Return and Space open the current row as a click does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    WorkspaceDocumentListModel *m_model;
    QPointer<QMenu> m_menu;
};
