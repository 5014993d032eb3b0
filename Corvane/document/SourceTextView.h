#pragma once

#include <QList>
#include <QPlainTextEdit>

// The editor's text widget: a plain-text editor (its layout is incremental, so a keystroke in a
// multi-megabyte document costs the edited block, not the document) that tells its gutter which
// lines are visible without walking the document.
class SourceTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    // One line of the document (a block: a wrapped line is one entry) as laid out on screen.
    struct VisibleLine {
        int number;  // 1-based
        qreal top;   // in the text view's coordinates
        qreal height;
        friend bool operator==(const VisibleLine &, const VisibleLine &) = default;
    };

    explicit SourceTextView(QWidget *parent = nullptr);

    // The lines from the first visible one down to the first one below the bottom edge.
    QList<VisibleLine> visibleLines() const;

    // The whole text with line feeds between lines; U+2028 and no-break spaces kept as typed.
    QString text() const;

    // Space left of the text area, outside the scrolled content.
    void setLeftMargin(int px) { setViewportMargins(px, 0, 0, 0); }

signals:
    void scrolled();

protected:
    void scrollContentsBy(int dx, int dy) override;
};
