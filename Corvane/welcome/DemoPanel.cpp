/*
 * Paints the illustration with plain painter calls in fixed canvas units. Both paintEvent and
 * render scale a painter and hand it to paintCanvas, which records the appearance for the colour
 * helper and then draws back to front: background, headings, Finder window, Quick Look window, key
 * cap. Each window is drawn from its own origin and placed by a translate. Vertical layout mostly
 * runs through a y that grows by the height text() returns plus a fixed gap.
 */
#include "welcome/DemoPanel.h"

#include "appearance/RoundedFill.h"
#include "appearance/SystemImage.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

using Role = CorvaneAppearance::Role;

// The appearance the canvas being painted uses (painting happens on the main thread only).
CorvaneAppearance::Appearance paintedAppearance = CorvaneAppearance::Appearance::light;
// Reads paintedAppearance, so paintCanvas has to set it before any helper draws; otherwise the
// colours of the previous painting would be used.
QColor role(Role r) { return CorvaneAppearance::color(r, paintedAppearance); }

// Hinting fits glyphs to whole pixels; without it the text keeps its proportions when the whole
// canvas is scaled down.
QFont unhinted(QFont font) {
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
QFont mono(int px) { return unhinted(CorvaneAppearance::monoFont(px)); }
QFont display(int px) { return unhinted(CorvaneAppearance::displayFont(px)); }
QFont system(int px, QFont::Weight weight = QFont::Normal) {
    return unhinted(CorvaneAppearance::systemFont(px, weight));
}

// Uses the class name as context, so these free functions share their translations with the tr()
// calls in DemoPanel's own methods.
QString tr(const char *text) { return QCoreApplication::translate("DemoPanel", text); }

// Draws a text with its top-left corner at the point; returns its height from the font's metrics.
qreal text(QPainter &p, const QString &s, const QFont &font, const QColor &color, QPointF topLeft) {
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(color);
    // The 4 spare units and TextDontClip keep glyphs that reach past their advance width from
    // being cut off. The font and pen stay set on the painter afterwards.
    p.drawText(QRectF(topLeft, QSizeF(metrics.horizontalAdvance(s) + 4, metrics.height())),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
    return metrics.height();
}

void strokeRounded(QPainter &p, const QRectF &r, qreal radius) {
    QPainterPath path;
    // A pen 1 wide straddles its path, so moving the path in by 0.5 keeps the whole line inside
    // the rectangle.
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(role(Role::line), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Draws one row 38 high, inset 12 on both sides of the 333 wide window. The icon starts at 24 and
// the name at 12 + 12 + 15 + 9 = 48, both centred vertically. Selection changes the fill, the text
// and icon colour, and the weight.
void fileRow(QPainter &p, qreal top, const QString &name, bool selected) {
    const qreal width = 333;
    const QRectF row(12, top, width - 24, 38);
    if (selected)
        fillRoundedRect(p, row, 5, role(Role::blue));
    const QColor color = role(selected ? Role::accentText : Role::ink);
    const QFont font = system(13, selected ? QFont::DemiBold : QFont::Normal);
    const qreal side = 15;
    SystemImage::paint(p, QStringLiteral("doc.text"), QRectF(row.left() + 12, row.center().y() - side / 2, side, side),
                       color);
    const qreal height = QFontMetricsF(font).height();
    text(p, name, font, color, QPointF(row.left() + 12 + side + 9, row.center().y() - height / 2));
}

// The fills have square corners, so everything up to restore() is clipped to the rounded frame.
// The border is stroked after restore(), where the clip no longer applies.
void finderWindow(QPainter &p) {
    const QRectF frame(0, 0, 333, 377);
    QPainterPath clip;
    clip.addRoundedRect(frame, 9, 9);
    p.save();
    p.setClipPath(clip);
    p.fillRect(frame, role(Role::paper));
    // Title bar: the fill, the title centred, the traffic lights on the leading side.
    p.fillRect(QRectF(0, 0, frame.width(), 48), role(Role::rail));
    const QFont titleFont = system(13, QFont::DemiBold);
    const QFontMetricsF titleMetrics(titleFont);
    const QString title = QStringLiteral("Samples");
    text(p, title, titleFont, role(Role::ink),
         QPointF((frame.width() - titleMetrics.horizontalAdvance(title)) / 2, (48 - titleMetrics.height()) / 2));
    const QColor lights[] = {QColor::fromRgbF(1.0f, 0.37f, 0.34f), QColor::fromRgbF(1.0f, 0.74f, 0.18f),
                             QColor::fromRgbF(0.16f, 0.78f, 0.25f)};
    // text() left a pen set, which would outline the circles.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        // Circles 9 wide with gaps of 6 start at 16, 31 and 46; 24 is the middle of the 48 high
        // title bar.
        p.drawEllipse(QRectF(16 + i * (9 + 6), 24 - 4.5, 9, 9));
    }
    qreal y = 48 + 18;
    y += text(p, tr("NAME"), mono(10), role(Role::muted), QPointF(22, y));
    y += 9;
    p.fillRect(QRectF(14, y, frame.width() - 28, 1), role(Role::line));
    y += 1 + 10;
    const struct {
        const char *name;
        bool selected;
    } rows[] = {{"Release notes.md", true}, {"Project brief.md", false}, {"Reading list.md", false}};
    for (const auto &r : rows) {
        fileRow(p, y, QString::fromLatin1(r.name), r.selected);
        // Rows repeat every 47 units: 38 for the row and 9 for the gap.
        y += 38 + 9;
    }
    const QFont statusFont = system(11);
    // Measured up from the bottom edge, so it stays 18 above it whatever height the rows take.
    text(p, tr("1 item selected"), statusFont, role(Role::muted),
         QPointF(22, frame.height() - 18 - QFontMetricsF(statusFont).height()));
    p.restore();
    strokeRounded(p, frame, 9);
}

// Needs no clip: the background is itself rounded, and the rules and text origins lie 28 in from
// the sides. The body flows down from the top while the footer is placed from the bottom, so a
// larger gap above moves the body towards the footer without shifting it.
void quickLookWindow(QPainter &p) {
    const QRectF frame(0, 0, 334, 392);
    fillRoundedRect(p, frame, 6, role(Role::paper));
    const qreal left = 28, right = frame.width() - 28;
    qreal y = 26;
    y += text(p, tr("CORVANE  /  PRODUCT NOTES"), mono(10), role(Role::blue), QPointF(left, y));
    y += 21;
    y += text(p, QStringLiteral("Release notes"), display(37), role(Role::ink), QPointF(left, y));
    y += 45;
    p.fillRect(QRectF(left, y, right - left, 1), role(Role::line));
    y += 1 + 22;
    y += text(p, tr("What changed"), system(14, QFont::DemiBold), role(Role::ink), QPointF(left, y));
    y += 15;
    y += text(p, tr("A clearer path from draft to delivery."), system(13), role(Role::ink), QPointF(left, y));
    y += 7;
    text(p, tr("Draft → Review → Ship"), system(13), role(Role::muted), QPointF(left, y));
    // From the bottom: the footer label, 18 above it the rule.
    const QFont footerFont = mono(10);
    const qreal footerTop = frame.height() - 26 - QFontMetricsF(footerFont).height();
    text(p, tr("CORVANE  /  SAMPLE"), footerFont, role(Role::blue), QPointF(left, footerTop));
    p.fillRect(QRectF(left, footerTop - 18 - 1, right - left, 1), role(Role::line));
    strokeRounded(p, frame, 6);
}

} // namespace

DemoPanel::DemoPanel(QWidget *parent) : QWidget(parent) {
    setFixedHeight(canvasHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Lets a layout go below the 700 wide size hint; the drawing then shrinks instead of being cut
    // off.
    setMinimumWidth(0);
    setAccessibleName(tr("Illustration of Release notes selected in Finder and its Quick Look preview"));
    CorvaneAppearance::repaintOnChange(this);
}

// The cap at 1.0 stops enlargement: width 350 gives 0.5, width 1400 still gives 1. At 0.5 the
// drawing is 314 high inside a widget that stays 628 high.
qreal DemoPanel::scaleFor(int width) { return std::min(1.0, qreal(width) / canvasWidth); }

void DemoPanel::paintCanvas(QPainter &p, CorvaneAppearance::Appearance appearance) {
    paintedAppearance = appearance;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    fillRoundedRect(p, QRectF(0, 0, canvasWidth, canvasHeight), 12, role(Role::rail));

    qreal y = 30;
    y += text(p, tr("FINDER QUICK LOOK"), mono(11), role(Role::blue), QPointF(36, y));
    y += 14;
    text(p, QStringLiteral("Release notes.md"), display(24), role(Role::ink), QPointF(36, y));

    p.save();
    // The Finder window spans x 36 to 369 and y 117 to 494.
    p.translate(36, 117);
    finderWindow(p);
    p.restore();

    // Over the Finder window's right part.
    p.save();
    // Starts at x 311, so it covers the last 58 units of the Finder window; it has to be drawn
    // after it.
    p.translate(311, 167);
    quickLookWindow(p);
    p.restore();

    // Sits in the free corner below the Finder window's bottom edge at 494 and left of the preview
    // at 311.
    const QRectF cap(173, 530, 101, 35);
    fillRoundedRect(p, cap, 6, role(Role::paper));
    p.setFont(mono(11));
    p.setPen(role(Role::ink));
    p.drawText(cap, Qt::AlignCenter, tr("SPACE"));
}

void DemoPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const qreal s = scaleFor(width());
    painter.scale(s, s);
    paintCanvas(painter, CorvaneAppearance::current());
}

QImage DemoPanel::render(QSize size, CorvaneAppearance::Appearance appearance) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the rounded background are
    // never painted.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is returned.
        QPainter painter(&image);
        // Only the width sets the scale; a height below 628 times the scale cuts off the bottom.
        const qreal s = scaleFor(size.width());
        painter.scale(s, s);
        paintCanvas(painter, appearance);
    }
    return image;
}
