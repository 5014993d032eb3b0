/*
 * Serves Qt's requests for a named image at any size. Both pixmap functions end in paint(), which
 * asks for the role's colour at that moment, so no coloured result is stored here.
 */
#include "SystemImageIconEngine.h"

#include "SystemImage.h"

#include <QPainter>

SystemImageIconEngine::SystemImageIconEngine(QString systemName, CorvaneAppearance::Role role)
    : m_systemName(std::move(systemName)), m_role(role) {}

void SystemImageIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) {
    QColor color = CorvaneAppearance::color(m_role);
    if (mode == QIcon::Disabled)
        color.setAlphaF(0.4f);
    SystemImage::paint(*painter, m_systemName, rect, color);
}

QPixmap SystemImageIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1);
}

QPixmap SystemImageIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    // The pixmap holds device pixels while the painter works in logical units: a 16 × 16 request
    // at scale 2 makes 32 × 32 pixels, still painted through a 16 × 16 rectangle.
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine *SystemImageIconEngine::clone() const { return new SystemImageIconEngine(m_systemName, m_role); }

QString SystemImageIconEngine::key() const { return QStringLiteral("corvane-system-image"); }

bool SystemImageIconEngine::isNull() { return !SystemImage::iconName(m_systemName); }
