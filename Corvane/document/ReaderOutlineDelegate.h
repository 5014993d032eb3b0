#pragma once

#include <QAbstractItemDelegate>

class ReaderOutlineRow;

// Paints a row of the outline's list as one heading of the outline, with the gap that
// separates it from the next.
class ReaderOutlineDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowGap = 4;

    using QAbstractItemDelegate::QAbstractItemDelegate;

    static ReaderOutlineRow row(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
