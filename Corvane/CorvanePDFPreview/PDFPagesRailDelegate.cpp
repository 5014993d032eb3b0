/*
 * Paints one rail row from the model's roles: the thumbnail on its white frame, the border, the
 * number below and last the focus ring. The size hint and the painting share the same frame size
 * and gap, so a change to one has to be made in both.
 */
#include "CorvanePDFPreview/PDFPagesRailDelegate.h"

#include "CorvanePDFPreview/PDFPagesRailModel.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/FocusRing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kNumberGap = 8;
} // namespace

QFont PDFPagesRailDelegate::numberFont(bool current) {
    return CorvaneAppearance::systemFont(12, current ? QFont::DemiBold : QFont::Normal);
}

QSize PDFPagesRailDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    const QSize frame = PDFPagesRailModel::thumbnailFrame;
    // Measured with the semibold font for every row, so a row keeps its height when it becomes the
    // current page.
    return QSize(frame.width(), frame.height() + kNumberGap + QFontMetrics(numberFont(true)).height());
}

void PDFPagesRailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The thumbnail is asked for here, when the entry is painted, and nowhere else.
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    // Without an image nothing of the row is drawn, neither number nor ring.
    if (image.isNull())
        return;
    const bool current = index.data(PDFPagesRailModel::CurrentPageRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QSize frameSize = PDFPagesRailModel::thumbnailFrame;
    // QRect::center() rounds down to a whole pixel, hence the added half: in a row 121 px wide
    // starting at 0 the centre is 60, and the frame starts at 60 - 52 + 0.5 = 8.5, leaving 8.5 px
    // on either side.
    const QRectF frame(option.rect.center().x() - frameSize.width() / 2.0 + 0.5, option.rect.top(), frameSize.width(),
                       frameSize.height());
    // The image holds device pixels, so its size is divided by its ratio first: 208 × 269 at ratio
    // 2 is 104 × 134.5, which leaves 6.75 px of white above and below.
    const QSizeF shown = (QSizeF(image.size()) / image.devicePixelRatio()).scaled(frame.size(), Qt::KeepAspectRatio);
    const QRectF thumb(frame.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    painter->fillRect(frame, Qt::white);
    painter->drawImage(thumb, image);
    QPainterPath border;
    const double width = current ? 2 : 1;
    // Inset by half the pen width, so both the 1 px and the 2 px border lie wholly inside the
    // frame.
    border.addRoundedRect(frame.adjusted(width / 2, width / 2, -width / 2, -width / 2), 2, 2);
    painter->setPen(QPen(CorvaneAppearance::color(current ? CorvaneAppearance::Role::blue : CorvaneAppearance::Role::line), width));
    painter->drawPath(border);
    painter->setFont(numberFont(current));
    painter->setPen(CorvaneAppearance::color(current ? CorvaneAppearance::Role::ink : CorvaneAppearance::Role::muted));
    // QRectF::bottom() is the true edge while QRect::bottom() is one less than it, hence the + 1;
    // the number gets all the height left under the gap.
    const QRectF number(option.rect.left(), frame.bottom() + kNumberGap, option.rect.width(),
                        option.rect.bottom() + 1 - frame.bottom() - kNumberGap);
    painter->drawText(number, Qt::AlignHCenter | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->restore();
    // The keyboard's current entry, ringed as every control we paint is.
    if ((option.state & QStyle::State_HasFocus) && FocusRing::shows(option.widget))
        FocusRing::paint(*painter, frame.adjusted(-4, -4, 4, 4), 5, option.widget);
}
