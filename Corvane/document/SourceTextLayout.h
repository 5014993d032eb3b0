#pragma once

#include <QPlainTextDocumentLayout>

// The source editor's layout: the plain-text layout (incremental, so a keystroke costs the edited
// block) with 5 px between every two lines, the wrapped lines of one block included. Lines are
// moved apart after the base lays a block out, so painting, hit testing, the cursor rectangle and
// scrolling all read the spaced positions. A subclass because QPlainTextEdit takes no other kind.
class SourceTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    static constexpr qreal lineSpacing = 5;

    explicit SourceTextLayout(QTextDocument *document);

    QRectF blockBoundingRect(const QTextBlock &block) const override;
};
