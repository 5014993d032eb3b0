/*
 * Lays out and paints text with adjustable spacing between baselines. One routine, layOut, serves
 * both measuring and painting: without a painter it only returns the height, with one it also
 * draws, so the two agree on every line break. Setters that change the text tell the layout to
 * measure again, while those that change only the colour just repaint. The first widget built also
 * registers the factory through which screen readers see these widgets.
 */
#include "appearance/SpacedText.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace {
// Screen readers take it for the static text it is.
class SpacedTextAccessible final : public QAccessibleWidget {
public:
    explicit SpacedTextAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
};

QAccessibleInterface *spacedTextFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("SpacedText") && object && object->isWidgetType())
        return new SpacedTextAccessible(static_cast<QWidget *>(object));
    // Null lets QAccessible go on to its other factories.
    return nullptr;
}
} // namespace

SpacedText::SpacedText(const QString &text, const QFont &font, CorvaneAppearance::Role role, qreal extraLineSpacing,
                       QWidget *parent)
    : QWidget(parent), m_text(text), m_role(role), m_extra(extraLineSpacing) {
    // A function-local static runs its initialiser once, so later widgets do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(spacedTextFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFont(font);
    setAccessibleName(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    CorvaneAppearance::repaintOnChange(this);
}

void SpacedText::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    updateGeometry();
    update();
}

void SpacedText::setRole(CorvaneAppearance::Role role) {
    m_role = role;
    update();
}

void SpacedText::setColorProvider(std::function<QColor()> provider) {
    m_colorProvider = std::move(provider);
    update();
}

// Walks one baseline down through all paragraphs. With an ascent of 12, a line spacing of 16 and
// an extra of 4, the baselines fall at 12, 32 and 52.
qreal SpacedText::layOut(qreal width, QPainter *painter) const {
    const QFontMetricsF metrics(font());
    qreal baseline = metrics.ascent();
    qreal bottom = 0;
    bool first = true;
    for (const QString &paragraph : m_text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Without wrapping the line still needs a width, so it gets one far beyond ordinary
            // text.
            line.setLineWidth(width < 0 ? 1e6 : width);
            if (!first)
                baseline += metrics.lineSpacing() + m_extra;
            first = false;
            // A line is positioned by its top, so its own ascent is taken off. A line made taller
            // by a fallback font thus still sits on the common baseline.
            line.setPosition(QPointF(0, baseline - line.ascent()));
            bottom = baseline + metrics.descent();
        }
        layout.endLayout();
        // An empty paragraph for which the layout made no line still takes a baseline, so a blank
        // line keeps its space. The line count test prevents counting it twice.
        if (paragraph.isEmpty() && layout.lineCount() == 0) {
            if (!first)
                baseline += metrics.lineSpacing() + m_extra;
            first = false;
            bottom = baseline + metrics.descent();
        }
        if (painter)
            layout.draw(painter, QPointF(0, 0));
    }
    // Rounded up, so the conversion to int in the callers does not cut the descenders.
    return std::ceil(bottom);
}

int SpacedText::heightForWidth(int width) const { return int(layOut(width, nullptr)); }

QSize SpacedText::sizeHint() const {
    qreal widest = 0;
    const QFontMetricsF metrics(font());
    for (const QString &paragraph : m_text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    // The extra pixel gives slack over the measured width: 120.3 becomes 122.
    return QSize(int(std::ceil(widest)) + 1, int(layOut(-1, nullptr)));
}

// Narrow at least to nothing; the layout asks heightForWidth for the height a width needs.
QSize SpacedText::minimumSizeHint() const { return QSize(0, int(std::ceil(QFontMetricsF(font()).height()))); }

void SpacedText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // QTextLayout draws with the painter's pen, so the colour must be set before layOut runs.
    painter.setPen(m_colorProvider ? m_colorProvider() : CorvaneAppearance::color(m_role));
    painter.setFont(font());
    layOut(width(), &painter);
}

bool SpacedText::event(QEvent *event) {
    // Every size hint is measured from the font, so a new font makes the known geometry stale.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    return QWidget::event(event);
}
