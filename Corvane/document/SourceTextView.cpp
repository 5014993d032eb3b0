/*
 * Tells where the visible lines lie, hands out the text and signals each scroll. The walk starts
 * at the first visible block and stops below the bottom edge, so its cost follows the screen and
 * not the document.
 */
#include "SourceTextView.h"

#include <QScrollBar>
#include <QTextBlock>

SourceTextView::SourceTextView(QWidget *parent) : QPlainTextEdit(parent) {}

QList<SourceTextView::VisibleLine> SourceTextView::visibleLines() const {
    QList<VisibleLine> lines;
    const qreal originY = viewport()->geometry().top();
    const qreal bottom = height();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF rect = blockBoundingGeometry(block).translated(offset);
        const qreal top = rect.top() + originY;
        if (top > bottom)
            break;
        lines.append({block.blockNumber() + 1, top, rect.height()});
    }
    return lines;
}

QString SourceTextView::text() const {
    // toPlainText() would turn U+2028 into a line feed and no-break spaces into spaces.
    QString text = document()->toRawText();
    // The raw text separates blocks with U+2029, so two lines a and b come out as a, line feed, b.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void SourceTextView::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    emit scrolled();
}
