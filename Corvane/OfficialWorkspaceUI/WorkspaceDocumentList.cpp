/*
 * Lists documents as rows and turns clicks, keys and menu choices into signals that carry the
 * document. It opens and reveals nothing itself; the receiver decides. The rows come from the
 * list's own model and are drawn by its delegate.
 */
#include "OfficialWorkspaceUI/WorkspaceDocumentList.h"

#include "OfficialWorkspaceUI/WorkspaceDocumentListModel.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentRowDelegate.h"
#include "appearance/CorvaneAppearance.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

WorkspaceDocumentList::WorkspaceDocumentList(QWidget *parent)
    : QListView(parent), m_model(new WorkspaceDocumentListModel(this)) {
    setModel(m_model);
    setItemDelegate(new WorkspaceDocumentRowDelegate(this));
    // Lets the view measure one row and use that size for the rest, so the delegate must give
    // every row the same height.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // Rows do not get selected, but the current index still moves, and keyPressEvent acts on that.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMouseTracking(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    CorvaneAppearance::repaintOnChange(viewport());
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // Sends a copy, since a receiver may replace the model's rows while handling the click.
        if (index.isValid())
            emit documentClicked(WorkspaceDocument(m_model->document(index.row())));
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = indexAt(at);
        if (QMenu *menu = index.isValid() ? contextMenu(index.row()) : nullptr)
            menu->popup(viewport()->mapToGlobal(at));
    });
}

void WorkspaceDocumentList::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // Enter on the number pad arrives with KeypadModifier, so that one is masked out. Ctrl+Return
    // keeps its modifier and goes to the base class.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (const QModelIndex index = currentIndex(); index.isValid()) {
            emit documentClicked(WorkspaceDocument(m_model->document(index.row())));
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

QMenu *WorkspaceDocumentList::contextMenu(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // One menu exists at a time. popup returns at once, so the menu has to outlive the handler and
    // is deleted only when the next is made, or with the list.
    delete m_menu.data();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("workspaceRowMenu"));
    // The actions capture this copy, so they still name the right document if the rows change
    // while the menu is open.
    const WorkspaceDocument document = m_model->document(row);
    QAction *open = m_menu->addAction(QCoreApplication::translate("Kesto", "Open"));
    open->setObjectName(QStringLiteral("workspaceOpenAction"));
    connect(open, &QAction::triggered, this, [this, document] { emit openRequested(document); });
    QAction *reveal = m_menu->addAction(QCoreApplication::translate("Kesto", "Show in Finder"));
    reveal->setObjectName(QStringLiteral("workspaceRevealAction"));
    connect(reveal, &QAction::triggered, this, [this, document] { emit revealRequested(document); });
    return m_menu;
}
