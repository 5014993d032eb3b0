/*
 * Extends the plain-text editor with a self-painted, blinking caret, a list of the visible lines
 * and a text getter that keeps special characters. The blink timer flips m_caretOn, while focus
 * and cursor changes go through restartBlink, so the caret is shown at once after each.
 */
#include "document/SourceTextView.h"

#include "appearance/CorvaneAppearance.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include <QScrollBar>
#include <QTextBlock>

SourceTextView::SourceTextView(QWidget *parent) : QPlainTextEdit(parent) {
    // Qt's own caret would be drawn in the text colour; ours is painted in paintEvent.
    setCursorWidth(0);
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // Half the flash time is one phase: 1000 ms gives 500 on and 500 off. Zero or less stores 0,
    // which restartBlink treats as a caret that stays on.
    m_blink.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        viewport()->update(cursorRect().adjusted(-2, -2, 2, 2));
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &SourceTextView::restartBlink);
    CorvaneAppearance::repaintOnChange(viewport());
}

void SourceTextView::restartBlink() {
    m_caretOn = true;
    if (hasFocus() && m_blink.interval() > 0)
        m_blink.start();
    viewport()->update();
}

void SourceTextView::focusInEvent(QFocusEvent *event) {
    QPlainTextEdit::focusInEvent(event);
    restartBlink();
}

void SourceTextView::focusOutEvent(QFocusEvent *event) {
    QPlainTextEdit::focusOutEvent(event);
    m_blink.stop();
    viewport()->update();
}

void SourceTextView::paintEvent(QPaintEvent *event) {
    QPlainTextEdit::paintEvent(event);
    if (!caretShown() || isReadOnly())
        return;
    QPainter painter(viewport());
    const QRect caret = cursorRect();
    painter.fillRect(QRect(caret.left(), caret.top(), 2, caret.height()), CorvaneAppearance::color(CorvaneAppearance::Role::blue));
}

QList<SourceTextView::VisibleLine> SourceTextView::visibleLines() const {
    QList<VisibleLine> lines;
    // Block geometry plus contentOffset is in viewport coordinates; adding the viewport's top,
    // which includes the text margin, converts it to the view's own.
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
    // Raw text separates blocks with U+2029, so this is the only character that needs mapping.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void SourceTextView::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // Emitted after the base has scrolled, so a listener that calls visibleLines() gets the new
    // positions.
    emit scrolled();
}
