/*
 * Turns the text view's visible lines into right-aligned numbers and paints them. Each paint
 * fetches those lines afresh, shifts them into this widget's coordinates and drops the ones
 * outside its height, so no label is stored between paints. The text view's scrolled signal
 * schedules the repaint.
 */
#include "document/SourceLineGutter.h"

#include "document/DocumentLook.h"

#include <QPainter>

QList<SourceLineGutter::Label> SourceLineGutter::labels(const QList<SourceTextView::VisibleLine> &lines,
                                                        qreal height) {
    QList<Label> out;
    for (const auto &line : lines) {
        if (line.top > height)
            break;
        // A line that only touches the top edge stays: top -20 with height 20 ends at 0, which is
        // not less than 0.
        if (line.top + line.height < 0)
            continue;
        out.append({QString::number(line.number), line.top + 1});
    }
    return out;
}

SourceLineGutter::SourceLineGutter(SourceTextView *textView) : QWidget(textView), m_textView(textView) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(textView, &SourceTextView::scrolled, this, qOverload<>(&QWidget::update));
}

QList<SourceLineGutter::Label> SourceLineGutter::currentLabels() const {
    if (!m_textView)
        return {};
    // The gutter lies at the text view's top, so its coordinates are the text view's shifted by y().
    QList<SourceTextView::VisibleLine> lines = m_textView->visibleLines();
    for (auto &line : lines)
        line.top -= y();
    return labels(lines, height());
}

void SourceLineGutter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QFont font = CorvaneAppearance::monoFont(11);
    painter.setFont(font);
    painter.setPen(CorvaneAppearance::color(CorvaneAppearance::Role::muted));
    const QFontMetricsF metrics(font);
    for (const Label &label : currentLabels()) {
        const qreal width = metrics.horizontalAdvance(label.text);
        // The text ends at labelRight whatever its digit count: a 14 px wide number starts at 35 -
        // 14 = 21.
        painter.drawText(QRectF(labelRight - width, label.top, width + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, label.text);
    }
}
