#include "document/SourceTextLayout.h"

#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

SourceTextLayout::SourceTextLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

QRectF SourceTextLayout::blockBoundingRect(const QTextBlock &block) const {
    // The base lays a block out here when it has no lines yet (and after an edit calls this on
    // the edited block), so every reader of line positions comes through this first.
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isValid() || !block.isVisible())
        return rect;
    QTextLayout *layout = block.layout();
    const int count = layout->lineCount();
    if (count == 0)
        return rect;
    bool moved = false;
    qreal y = layout->lineAt(0).y();
    for (int i = 0; i < count; ++i) {
        QTextLine line = layout->lineAt(i);
        if (line.y() != y) {
            line.setPosition(QPointF(line.x(), y));
            moved = true;
        }
        // The base's own advance (a negative leading shortens it), then the spacing.
        y += line.height() + (line.leading() < 0 ? qCeil(line.leading()) : 0) + lineSpacing;
    }
    if (moved)
        rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    // The spacing below the last line separates the block from the next.
    rect.setHeight(rect.height() + lineSpacing);
    return rect;
}
