#pragma once

#include "document/SourceTextView.h"

#include <QPointer>
#include <QWidget>

// The line numbers beside the source text, drawn over the text view's left edge. Its labels are
// a function of the visible lines only, so painting never walks the whole document.
class SourceLineGutter : public QWidget {
    Q_OBJECT
public:
    static constexpr int gutterWidth = 43;
    // Labels are right-aligned at this x.
    static constexpr int labelRight = 35;

    struct Label {
        QString text;
        qreal top; // the label's top: one pixel below its line's top
        friend bool operator==(const Label &, const Label &) = default;
    };

    // The labels of the lines that meet [0, height]: one per line (a wrapped line gets one, at
    // its first row), in the gutter's coordinates.
    static QList<Label> labels(const QList<SourceTextView::VisibleLine> &lines, qreal height);

    explicit SourceLineGutter(SourceTextView *textView);

    QList<Label> currentLabels() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<SourceTextView> m_textView;
};
