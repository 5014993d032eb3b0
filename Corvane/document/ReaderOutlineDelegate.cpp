#include "document/ReaderOutlineDelegate.h"

#include "appearance/FocusRing.h"

#include "document/ReaderOutlineModel.h"
#include "document/ReaderOutlineRow.h"

#include <QAbstractItemView>
#include <QPainter>

ReaderOutlineRow ReaderOutlineDelegate::row(const QModelIndex &index) {
    return ReaderOutlineRow(
        {index.data(ReaderOutlineModel::IdRole).toString(), index.data(Qt::DisplayRole).toString(),
         index.data(ReaderOutlineModel::LevelRole).toInt()},
        index.data(ReaderOutlineModel::SelectedRole).toBool());
}

void ReaderOutlineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const QRect rect = option.rect.adjusted(0, 0, 0, -rowGap);
    row(index).paint(*painter, QRectF(rect));
    // The keyboard's current row, while the list has focus reached by the keyboard.
    if ((option.state & QStyle::State_HasFocus) && FocusRing::shows(option.widget))
        FocusRing::paint(*painter, QRectF(rect), 5, option.widget);
}

QSize ReaderOutlineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // Rows take the list's width; their height follows how many lines the title takes there.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {1, row(index).heightForWidth(width) + rowGap};
}
