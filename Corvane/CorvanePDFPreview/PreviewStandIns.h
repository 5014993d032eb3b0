/*
 * Supplies colours by role, a serif font and symbols drawn as strokes. Each colour is picked for
 * the system appearance at the time of the call, so code that asks again at every paint follows a
 * change between dark and light.
 */
#pragma once

// Temporary: the appearance's roles, fonts and symbols until they are in the tree.
#include "SystemAppearance.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace StandIn {

// The order is the index into the table in color(): a role added, removed or moved here needs the
// same change there.
enum class Role { shell, rail, paper, ink, muted, line, blue, soft, accentText, status, pdfCanvas };

inline QColor color(Role role) {
    const bool dark = Platform::SystemAppearance::current() == Platform::PageAppearance::dark;
    struct Pair { QRgb dark, light; };
    // One pair per role, in the order of Role, with the dark value first. The values carry no
    // alpha byte; fromRgb ignores alpha and yields opaque colours.
    static const Pair values[] = {{0x202536, 0xF3EFE7}, {0x1B2030, 0xEAE5DA}, {0x272E42, 0xFCFAF5}, {0xF3EFE7, 0x20283D},
                                  {0xB9C1D3, 0x525D70}, {0x455067, 0xD5CFBF}, {0xAFBAFF, 0x354BD1}, {0x293767, 0xEBEDFB},
                                  {0x182541, 0xFFFFFF}, {0xA5DBBC, 0x236045}, {0x22293B, 0xE8E5DF}};
    const Pair p = values[int(role)];
    return QColor::fromRgb(dark ? p.dark : p.light);
}

inline QFont displayFont(int px) {
    QFont f(QStringLiteral("serif"));
    // The hint steers the choice towards a serif font when no installed family has the name given
    // above.
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(px);
    return f;
}

// Draws a symbol around the centre of r, with offsets as fractions of half its shorter side. For a
// 14 px square s is 7, so the left chevron runs from 2.1 right and 4.2 up to 2.1 left of the
// centre and back. An unknown name leaves the path empty and draws nothing.
inline void paintSymbol(QPainter &painter, const QString &name, const QRectF &r, const QColor &colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the width but stays at 1.5 or more: 18 px gives 2, while 9 px would
    // give 1 and gets 1.5.
    QPen pen(colour, std::max(1.5, r.width() / 9));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF c = r.center();
    const double s = std::min(r.width(), r.height()) / 2;
    QPainterPath p;
    if (name == QLatin1String("chevron.left")) {
        p.moveTo(c + QPointF(s * 0.3, -s * 0.6)); p.lineTo(c + QPointF(-s * 0.3, 0)); p.lineTo(c + QPointF(s * 0.3, s * 0.6));
    } else if (name == QLatin1String("chevron.right")) {
        p.moveTo(c + QPointF(-s * 0.3, -s * 0.6)); p.lineTo(c + QPointF(s * 0.3, 0)); p.lineTo(c + QPointF(-s * 0.3, s * 0.6));
    } else if (name == QLatin1String("minus")) {
        p.moveTo(c + QPointF(-s * 0.6, 0)); p.lineTo(c + QPointF(s * 0.6, 0));
    } else if (name == QLatin1String("plus")) {
        p.moveTo(c + QPointF(-s * 0.6, 0)); p.lineTo(c + QPointF(s * 0.6, 0));
        p.moveTo(c + QPointF(0, -s * 0.6)); p.lineTo(c + QPointF(0, s * 0.6));
    } else if (name == QLatin1String("arrow.left")) {
        p.moveTo(c + QPointF(s * 0.7, 0)); p.lineTo(c + QPointF(-s * 0.7, 0));
        p.moveTo(c + QPointF(-s * 0.1, -s * 0.6)); p.lineTo(c + QPointF(-s * 0.7, 0)); p.lineTo(c + QPointF(-s * 0.1, s * 0.6));
    } else if (name == QLatin1String("square.and.arrow.down")) {
        p.moveTo(c + QPointF(0, -s * 0.8)); p.lineTo(c + QPointF(0, s * 0.2));
        p.moveTo(c + QPointF(-s * 0.35, -s * 0.15)); p.lineTo(c + QPointF(0, s * 0.2)); p.lineTo(c + QPointF(s * 0.35, -s * 0.15));
        p.moveTo(c + QPointF(-s * 0.4, -s * 0.35)); p.lineTo(c + QPointF(-s * 0.75, -s * 0.35)); p.lineTo(c + QPointF(-s * 0.75, s * 0.8));
        p.lineTo(c + QPointF(s * 0.75, s * 0.8)); p.lineTo(c + QPointF(s * 0.75, -s * 0.35)); p.lineTo(c + QPointF(s * 0.4, -s * 0.35));
    } else if (name == QLatin1String("checkmark.circle.fill")) {
        QPainterPath circle;
        circle.addEllipse(c, s * 0.9, s * 0.9);
        painter.fillPath(circle, colour);
        // The tick is drawn over the filled disc, so the pen turns white here. The new pen has
        // default caps and joins, and only the width is kept.
        painter.setPen(QPen(Qt::white, pen.widthF()));
        p.moveTo(c + QPointF(-s * 0.4, 0)); p.lineTo(c + QPointF(-s * 0.1, s * 0.35)); p.lineTo(c + QPointF(s * 0.45, -s * 0.35));
    } else if (name == QLatin1String("exclamationmark.triangle")) {
        p.moveTo(c + QPointF(0, -s * 0.85)); p.lineTo(c + QPointF(s * 0.9, s * 0.75)); p.lineTo(c + QPointF(-s * 0.9, s * 0.75));
        p.closeSubpath();
        p.moveTo(c + QPointF(0, -s * 0.3)); p.lineTo(c + QPointF(0, s * 0.2));
        // A stroke of almost no length; its round caps make it the dot of the exclamation mark.
        p.moveTo(c + QPointF(0, s * 0.45)); p.lineTo(c + QPointF(0, s * 0.46));
    }
    // This strokes with the pen but also fills with whatever brush the painter brings, so an
    // outlined symbol needs a painter with no brush.
    painter.drawPath(p);
    painter.restore();
}

} // namespace StandIn
