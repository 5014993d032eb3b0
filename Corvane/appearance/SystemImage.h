#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

// The named system images of the application's views ("doc.text", "sidebar.left", …), drawn from
// the Lucide icons built into the application's resources and tinted when painted. A name ending
// in ".fill" draws its icon's outer shape filled, with the inner marks cut out of it.
class SystemImage {
public:
    SystemImage() = delete;

    // The system image names the views use, and the Lucide icon each is drawn from.
    static QStringList names();
    static std::optional<QString> iconName(const QString &systemName);
    // Where the icon's SVG lies among the application's resources.
    static QString resourcePath(const QString &iconName);

    // Paints the image into the rectangle (its 24 × 24 design scaled to fit, centred) in the
    // colour. An unknown name, or an icon missing from the resources, paints nothing: false.
    static bool paint(QPainter &painter, const QString &systemName, const QRectF &rect, const QColor &color);
    // The image alone, transparent around it.
    static QPixmap pixmap(const QString &systemName, QSize size, const QColor &color, qreal devicePixelRatio = 1);
    // An icon for buttons and actions that tints itself with the role's colour at every paint, so
    // it follows appearance changes (dimmed when disabled).
    static QIcon icon(const QString &systemName, CorvaneAppearance::Role role);
};
