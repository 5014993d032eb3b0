#pragma once

#include "CorvaneAppearance.h"

#include <QIconEngine>
#include <QString>

// Paints a system image in the current colour of a role, looked up at each paint.
class SystemImageIconEngine final : public QIconEngine {
public:
    SystemImageIconEngine(QString systemName, CorvaneAppearance::Role role);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QString m_systemName;
    CorvaneAppearance::Role m_role;
};
