#pragma once

#include <QListView>

// The outline's list: the selection is the opened heading. Arrows move the keyboard's current row
// without opening it; Space or Enter opens it, as a click or a screen reader's toggle does.
class ReaderOutlineList : public QListView {
    Q_OBJECT
public:
    explicit ReaderOutlineList(QWidget *parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
};
