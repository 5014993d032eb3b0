#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QAbstractButton>
#include <optional>

// A button drawn as a filled rounded rectangle (optionally stroked) with an optional system image
// before its centred label; every colour a role, looked up at paint time.
class FilledButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        CorvaneAppearance::Role fill;
        std::optional<CorvaneAppearance::Role> stroke;
        CorvaneAppearance::Role label;
        qreal radius = 6;
    };

    FilledButton(const QString &text, const QString &systemImage, const Look &look, QSize size,
                 QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemImage;
    Look m_look;
};
