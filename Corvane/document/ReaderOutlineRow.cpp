/*
 * Wraps a heading title into at most two lines and paints them. The height calculation and the
 * painter both go through lines and titleFont, so a row reserves room for what it draws. The font
 * gets heavier when the row is checked, so selection can change where a title wraps.
 */
#include "ReaderOutlineRow.h"

#include "DocumentLook.h"

#include <QPainter>
#include <QTextLayout>

using Role = CorvaneAppearance::Role;

namespace {
constexpr int kTrailing = 7;
constexpr int kMinimumHeight = 34;
constexpr int kVerticalPadding = 6;
} // namespace

ReaderOutlineRow::ReaderOutlineRow(ReaderHeading heading, QWidget *parent)
    : QAbstractButton(parent), m_heading(std::move(heading)) {
    setCheckable(true);
    // Read from the member, as the parameter has been moved from.
    setText(m_heading.title);
    setAccessibleName(m_heading.title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QFont ReaderOutlineRow::titleFont() const {
    return DocumentLook::systemFont(m_heading.level <= 2 ? 14 : 13, isChecked() ? QFont::DemiBold : QFont::Normal);
}

QStringList ReaderOutlineRow::lines(int width) const {
    // A level 1 row 200 px wide leaves 200 - 15 - 7 = 178 px, a level 3 row 163. The floor of 1
    // keeps the width positive in very narrow rows.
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
        if (out.size() == 1) {
            // The second line takes the rest, cut with an ellipsis.
            out.append(QFontMetrics(font).elidedText(m_heading.title.mid(line.textStart()), Qt::ElideRight, available));
            break;
        }
        // Trimming drops the space left at the wrap point.
        out.append(m_heading.title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

int ReaderOutlineRow::heightForWidth(int width) const {
    const int lineCount = std::max<int>(1, lines(width).size());
    // With a line spacing of 17, two lines need 34 + 12 = 46 px; one needs 29 and is raised to 34.
    return std::max(kMinimumHeight, lineCount * QFontMetrics(titleFont()).lineSpacing() + 2 * kVerticalPadding);
}

// Uses the current width once it exceeds 200, so the hinted height fits the real wrapping.
QSize ReaderOutlineRow::sizeHint() const { return {200, heightForWidth(std::max(width(), 200))}; }

void ReaderOutlineRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CorvaneAppearance::color(Role::soft));
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
        // Painted after the soft ground so that the bar lies on top of its left edge.
        painter.fillRect(QRectF(0, 0, 3, height()), CorvaneAppearance::color(Role::blue));
    }
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(CorvaneAppearance::color(Role::ink));
    const QStringList shown = lines(width());
    const int lineHeight = QFontMetrics(font).lineSpacing();
    // Centres the block of lines: two lines of 17 in a height of 46 start at y = 6.
    qreal y = (height() - shown.size() * lineHeight) / 2.0;
    for (const QString &line : shown) {
        painter.drawText(QRectF(leadingPadding(), y, width() - leadingPadding() - kTrailing, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}
