/*
 * Draws a label's text directly, in a colour looked up from its role at every paint. paintEvent
 * picks one of three ways: wrapped and elided lines when a maximum is set, equal digit cells when
 * tabular digits are on, and ordinary label drawing otherwise. The maximum is tested first, so it
 * wins in painting when both are set. Measuring and painting share linesAt for wrapped text and
 * tabularWidth for digits, so a change to either helper moves the size hints and the drawing
 * together.
 */
#include "appearance/PDFRoleLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

PDFRoleLabel::PDFRoleLabel(const QString &text, CorvaneAppearance::Role role, int pixelSize, QFont::Weight weight,
                           QWidget *parent)
    : QLabel(text, parent), m_role(role) {
    setFont(CorvaneAppearance::systemFont(pixelSize, weight));
    // The paint code draws text() character for character, so QLabel must measure it as plain text
    // too, without reading markup into it.
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PDFRoleLabel::setRole(CorvaneAppearance::Role role) {
    if (role == m_role)
        return;
    m_role = role;
    update();
}

void PDFRoleLabel::setMaximumLines(int lines) {
    m_maximumLines = lines;
    // The cap is worked out from the font and margins at the time of the call. Three lines at a
    // spacing of 16 with no margins give 48.
    setMaximumHeight(QFontMetrics(font()).lineSpacing() * lines + contentsMargins().top() + contentsMargins().bottom());
}

void PDFRoleLabel::setTabularDigits(bool tabular) {
    m_tabularDigits = tabular;
    // The width hint differs between the two modes, so the layout must ask again as well as the
    // label repaint.
    updateGeometry();
    update();
}

qreal PDFRoleLabel::digitCell() const {
    const QFontMetricsF metrics(font());
    qreal cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(digit)));
    return cell;
}

qreal PDFRoleLabel::tabularWidth() const {
    const QFontMetricsF metrics(font());
    const qreal cell = digitCell();
    qreal width = 0;
    for (const QChar c : text())
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

void PDFRoleLabel::paintTabular(QPainter &painter) const {
    const QRect box = contentsRect();
    const QFontMetricsF metrics(font());
    const qreal cell = digitCell();
    const qreal width = tabularWidth();
    qreal x = box.left();
    if (alignment() & Qt::AlignHCenter)
        x += (box.width() - width) / 2;
    else if (alignment() & Qt::AlignRight)
        x += box.width() - width;
    // drawText at a point takes the baseline, not the top. In a box 20 high with a font 16 high
    // and an ascent of 12, the baseline lies 2 + 12 = 14 below the top.
    const qreal baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    for (const QChar c : text()) {
        const qreal advance = metrics.horizontalAdvance(c);
        const qreal step = c.isDigit() ? cell : advance;
        // The glyph is centred in its step: a digit 5 wide in a cell of 8 moves right by 1.5. For
        // other characters step equals advance, so they do not move.
        painter.drawText(QPointF(x + (step - advance) / 2, baseline), QString(c));
        x += step;
    }
}

QSize PDFRoleLabel::sizeHint() const {
    if (!m_tabularDigits)
        return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    // Rounded up, so a fractional width does not cut the last glyph.
    return QSize(int(std::ceil(tabularWidth())) + margins.left() + margins.right(), QLabel::sizeHint().height());
}

QStringList PDFRoleLabel::linesAt(int width) const {
    QStringList lines;
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // This is the last line allowed, so it takes all the text left from its start and is
        // elided if that is too wide. With a maximum of 2, the second line gets here while the
        // list holds one.
        if (lines.size() + 1 == m_maximumLines) {
            lines << fontMetrics().elidedText(text().mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // The space at a wrap belongs to the line before it; left in, it would push centred or
        // right-aligned text off its place.
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList PDFRoleLabel::shownLines() const { return linesAt(contentsRect().width()); }

int PDFRoleLabel::heightForWidth(int width) const {
    if (m_maximumLines <= 0)
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    // At least one line is counted, so the label keeps a line's height. Two lines at a spacing of
    // 16 with margins of 4 above and below give 40.
    const qsizetype lines = std::max<qsizetype>(1, linesAt(width - margins.left() - margins.right()).size());
    return int(lines) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

// With a maximum the text wraps anywhere, so no word holds the label wider than its space.
QSize PDFRoleLabel::minimumSizeHint() const {
    if (m_maximumLines <= 0)
        return QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), fontMetrics().lineSpacing() + margins.top() + margins.bottom());
}

void PDFRoleLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(CorvaneAppearance::color(m_role));
    painter.setFont(font());
    if (m_maximumLines > 0) {
        const QRect box = contentsRect();
        const int spacing = fontMetrics().lineSpacing();
        // Only the horizontal part of the alignment is kept, because each line is centred
        // vertically in its own strip.
        const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
        int top = box.top();
        for (const QString &line : linesAt(box.width())) {
            painter.drawText(QRect(box.left(), top, box.width(), spacing), horizontal | Qt::AlignVCenter, line);
            top += spacing;
        }
        return;
    }
    if (m_tabularDigits) {
        paintTabular(painter);
        return;
    }
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(contentsRect(), flags, text());
}
