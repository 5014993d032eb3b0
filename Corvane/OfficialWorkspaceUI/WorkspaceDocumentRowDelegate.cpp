/*
 * Paints a document row from the model's roles and gives it a fixed height. paint measures the
 * text first, because the height of the column decides where the tile, arrow and text start. It
 * then draws the tile and arrow, moves down through title, excerpt and path, and ends with the
 * bottom rule and, when due, the focus ring. The fonts are shared by all rows.
 */
#include "OfficialWorkspaceUI/WorkspaceDocumentRowDelegate.h"

#include "OfficialWorkspaceUI/WorkspaceDocumentListModel.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/FocusRing.h"
#include "appearance/RoundedFill.h"
#include "appearance/SystemImage.h"

#include <QFontMetrics>
#include <QStyle>
#include <QPainter>

namespace {

struct RowFonts {
    QFont title = CorvaneAppearance::systemFont(14, QFont::DemiBold);
    QFont excerpt = CorvaneAppearance::systemFont(12);
    QFont path = CorvaneAppearance::monoFont(10);
};

// The fonts are built at the first call and reused, so painting a row does not create them again.
const RowFonts &rowFonts() {
    static const RowFonts fonts;
    return fonts;
}

} // namespace

QSize WorkspaceDocumentRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // The height does not depend on the index, so a row without an excerpt is as tall as the
    // others.
    return {option.rect.width(), rowHeight};
}

void WorkspaceDocumentRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const {
    using Role = CorvaneAppearance::Role;
    const RowFonts &fonts = rowFonts();
    const QRect row = option.rect;
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString excerpt = index.data(WorkspaceDocumentListModel::excerptRole).toString();
    const QString path = index.data(WorkspaceDocumentListModel::relativePathRole).toString();

    const QFontMetrics titleMetrics(fonts.title), excerptMetrics(fonts.excerpt), pathMetrics(fonts.path);
    // An empty excerpt takes its gap with it, so the shorter column is still centred. In a row of
    // 87 px, a column of 61 px starts (87 − 61) / 2 = 13 px down.
    const int columnHeight = titleMetrics.height() + 5 + (excerpt.isEmpty() ? 0 : excerptMetrics.height() + 5) +
                             pathMetrics.height();
    // The stack is top-aligned inside; the whole of it is centred in the row.
    const int top = row.top() + std::max(0, (row.height() - std::max(columnHeight, 35)) / 2);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF tile(row.left(), top, 35, 35);
    fillRoundedRect(*painter, tile, 7, CorvaneAppearance::color(Role::soft));
    SystemImage::paint(*painter, QStringLiteral("doc.text"), tile.adjusted(9.5, 9.5, -9.5, -9.5),
                       CorvaneAppearance::color(Role::blue));

    const int arrowSide = 11;
    // QRect::right() is the last pixel inside the row, hence the + 1 to reach its true edge.
    const QRectF arrow(row.right() + 1 - arrowSide, top + 3, arrowSide, arrowSide);
    SystemImage::paint(*painter, QStringLiteral("arrow.up.right"), arrow, CorvaneAppearance::color(Role::blue));

    const int textLeft = row.left() + 35 + 14;
    // In a row 400 px wide starting at 0, the arrow begins at 389 and the text at 49, which leaves
    // 389 − 36 − 49 = 304 px. A very narrow row gives 0, not a negative width.
    const int textWidth = std::max(0, int(arrow.left()) - 14 - 8 - 14 - textLeft);
    int y = top;
    painter->setFont(fonts.title);
    painter->setPen(CorvaneAppearance::color(Role::ink));
    painter->drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 5;
    // Set outside the condition because the path below uses this pen too, with or without an
    // excerpt.
    painter->setPen(CorvaneAppearance::color(Role::muted));
    if (!excerpt.isEmpty()) {
        painter->setFont(fonts.excerpt);
        painter->drawText(QRect(textLeft, y, textWidth, excerptMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          excerptMetrics.elidedText(excerpt, Qt::ElideRight, textWidth));
        y += excerptMetrics.height() + 5;
    }
    painter->setFont(fonts.path);
    painter->drawText(QRect(textLeft, y, textWidth, pathMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      pathMetrics.elidedText(path, Qt::ElideRight, textWidth));
    // bottom() is the row's last pixel line, so the rule stays inside this row.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), CorvaneAppearance::color(Role::line));
    painter->restore();
    // The keyboard's current row, while the list has focus reached by the keyboard.
    if ((option.state & QStyle::State_HasFocus) && FocusRing::shows(option.widget))
        FocusRing::paint(*painter, QRectF(row), 7, option.widget);
}
