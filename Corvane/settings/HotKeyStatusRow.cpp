/*
 * Shows a coloured dot and a text for the state of a hot key. statusFor() turns the switch and the
 * stored status into a text with a colour function, and setStatus() hands both to the label and
 * keeps them for painting the dot. The colour stays a function so that the dot follows a light or
 * dark change without a new status.
 */
#include "settings/HotKeyStatusRow.h"

#include "appearance/SpacedText.h"

#include <QHBoxLayout>
#include <QPainter>

using Role = CorvaneAppearance::Role;

QColor HotKeyStatusRow::systemRed() { return CorvaneAppearance::isDark() ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30); }

HotKeyStatusRow::Status HotKeyStatusRow::statusFor(bool enabled, const QString &registrationStatus) {
    // The switch wins: when it is off, a stored "unavailable" is not shown.
    if (!enabled)
        return {tr("Off"), [] { return CorvaneAppearance::color(Role::muted); }};
    if (registrationStatus == QLatin1String("unavailable"))
        return {tr("Unavailable"), &HotKeyStatusRow::systemRed};
    return {tr("Registered"), [] { return CorvaneAppearance::color(Role::status); }};
}

HotKeyStatusRow::HotKeyStatusRow(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    // The dot is 9 wide and 8 more separate it from the text, 17 in all.
    row->setContentsMargins(9 + 8, 0, 0, 0); // the dot is painted in the left margin
    row->setSpacing(0);
    m_label = new SpacedText(QString(), CorvaneAppearance::systemFont(13), Role::status, 0, this);
    m_label->setObjectName(QStringLiteral("hotKeyStatusText"));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    CorvaneAppearance::repaintOnChange(this);
}

void HotKeyStatusRow::setStatus(const Status &status) {
    m_status = status;
    m_label->setText(status.text);
    m_label->setColorProvider(status.color);
    update();
}

QString HotKeyStatusRow::text() const { return m_status.text; }

void HotKeyStatusRow::paintEvent(QPaintEvent *) {
    // Until the first setStatus() the colour function is empty, and calling it would throw.
    if (!m_status.color)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_status.color());
    // Centred with a fraction: a height of 20 puts the top at 5.5.
    painter.drawEllipse(QRectF(0, (height() - 9) / 2.0, 9, 9));
}
