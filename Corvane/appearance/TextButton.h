#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QAbstractButton>

// A plain-style (link) button: only its text, in a role (muted while disabled), no bezel. Screen
// readers take its name from the text, so it follows setText.
class TextButton : public QAbstractButton {
    Q_OBJECT

public:
    TextButton(const QString &text, const QFont &font, CorvaneAppearance::Role role, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CorvaneAppearance::Role m_role;
};
