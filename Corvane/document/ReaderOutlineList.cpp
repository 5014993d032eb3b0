/*
 * Decides which input events may change the selection, so that moving the current row and opening
 * its heading stay separate acts. Key presses other than Space and Select leave the selection
 * alone, and events of other kinds get Qt's usual single-selection answer.
 */
#include "document/ReaderOutlineList.h"

#include <QKeyEvent>

ReaderOutlineList::ReaderOutlineList(QWidget *parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags ReaderOutlineList::selectionCommand(const QModelIndex &index,
                                                                        const QEvent *event) const {
    // Moving the current row (arrows, or the program) never opens a heading.
    if (!event)
        return QItemSelectionModel::NoUpdate;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select)
            return QItemSelectionModel::ClearAndSelect;
        return QItemSelectionModel::NoUpdate;
    }
    return QListView::selectionCommand(index, event);
}
