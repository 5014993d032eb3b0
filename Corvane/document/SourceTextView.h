#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QTimer>

// The editor's text widget: a plain-text editor (its layout is incremental, so a keystroke in a
// multi-megabyte document costs the edited block, not the document) that tells its gutter which
// lines are visible without walking the document. It paints its own insertion point, in the
// blue role: Qt draws it in the text colour and has no setting for another.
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

    // Beyond the document's own margin: the same at both sides, the same above and below.
    void setTextMargins(int sides, int vertical) { setViewportMargins(sides, vertical, sides, vertical); }

    // Whether the insertion point shows now (it blinks while the view has focus).
    bool caretShown() const { return m_caretOn && hasFocus(); }

signals:
    void scrolled();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restartBlink();

    QTimer m_blink;
    bool m_caretOn = true;
};
