#pragma once

#include <QStyledItemDelegate>

// Paints one workspace document row: the document symbol on its soft tile, the title, the excerpt
// line when there is one, the relative path, the arrow, and the rule along the bottom.
class WorkspaceDocumentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 87;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
