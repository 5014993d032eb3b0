/*
 * Measures and draws one outline title from the same font, padding and line breaking, so the
 * height given to the list matches what is painted. A title gets one or two lines, centred
 * vertically in its row.
 */
#include "document/ReaderOutlineRow.h"

#include "document/DocumentLook.h"

#include <QPainter>
#include <QTextLayout>

using Role = CorvaneAppearance::Role;

namespace {
constexpr int kTrailing = 7;
constexpr int kMinimumHeight = 34;
constexpr int kVerticalPadding = 6;
} // namespace

ReaderOutlineRow::ReaderOutlineRow(ReaderHeading heading, bool checked)
    : m_heading(std::move(heading)), m_checked(checked) {}

QFont ReaderOutlineRow::titleFont() const {
    return DocumentLook::systemFont(m_heading.level <= 2 ? 14 : 13, m_checked ? QFont::DemiBold : QFont::Normal);
}

QStringList ReaderOutlineRow::lines(int width) const {
    // At width 255 a level 1 title has 255 - 15 - 7 = 233 pixels and a level 3 title 218. The
    // floor of 1 keeps a very narrow row from giving a zero or negative line width.
    const int available = std::max(1, width - leadingPadding() - kTrailing);
    const QFont font = titleFont();
    QTextLayout layout(m_heading.title, font);
    layout.beginLayout();
    QStringList out;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(available);
        // Reached when the title needs a second line, so the loop ends here however long the title
        // is.
        if (out.size() == 1) {
            // The second line takes the rest, cut with an ellipsis.
            out.append(QFontMetrics(font).elidedText(m_heading.title.mid(line.textStart()), Qt::ElideRight, available));
            break;
        }
        // Trimmed because the break leaves the space between words at the end of the first line.
        out.append(m_heading.title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

int ReaderOutlineRow::heightForWidth(int width) const {
    const QFontMetrics metrics(titleFont());
    // Most titles fit on one line; only the others are laid out (the outline asks every row).
    const bool fits = metrics.horizontalAdvance(m_heading.title) <= width - leadingPadding() - kTrailing;
    const int lineCount = fits ? 1 : std::max<int>(1, lines(width).size());
    // With a line spacing of 17, one line needs 17 + 12 = 29 and is raised to 34, while two lines
    // need 34 + 12 = 46.
    return std::max(kMinimumHeight, lineCount * metrics.lineSpacing() + 2 * kVerticalPadding);
}

void ReaderOutlineRow::paint(QPainter &painter, const QRectF &rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CorvaneAppearance::color(Role::soft));
        painter.drawRoundedRect(rect, 5, 5);
        painter.fillRect(QRectF(rect.left(), rect.top(), 3, rect.height()), CorvaneAppearance::color(Role::blue));
    }
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(CorvaneAppearance::color(Role::ink));
    const QStringList shown = lines(int(rect.width()));
    const int lineHeight = QFontMetrics(font).lineSpacing();
    // Two lines of 17 in a row 46 high start (46 - 34) / 2 = 6 pixels below its top.
    qreal y = rect.top() + (rect.height() - shown.size() * lineHeight) / 2.0;
    for (const QString &line : shown) {
        painter.drawText(QRectF(rect.left() + leadingPadding(), y, rect.width() - leadingPadding() - kTrailing, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    painter.restore();
}
