#pragma once

#include <QStyledItemDelegate>

// One entry of the pages rail: the page's thumbnail fitted into 104 × 148 on white, framed in
// blue (2 px) when it is the page shown and in the line colour (1 px) otherwise, and the page
// number below it, semibold ink for the page shown and regular muted for the rest.
class PDFPagesRailDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QFont numberFont(bool current);
};
