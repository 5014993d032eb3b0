#pragma once

#include "document/DocumentLook.h"

#include <QWidget>

// One line of text that loses characters in its middle when it does not fit, and gives way
// first when its row is too narrow.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setLabelFont(const QFont &font);
    void setRole(CorvaneAppearance::Role role) {
        m_role = role;
        update();
    }
    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    CorvaneAppearance::Role m_role = CorvaneAppearance::Role::ink;
};
