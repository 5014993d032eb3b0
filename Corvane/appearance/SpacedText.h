#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

// Text in one font and role with extra space between its lines (negative draws them closer), as
// QLabel cannot: breaks at "\n", wraps at the widget's width, each baseline the previous one plus
// the font's line spacing plus the extra. Its height follows its width.
class SpacedText : public QWidget {
    Q_OBJECT

public:
    SpacedText(const QString &text, const QFont &font, CorvaneAppearance::Role role, qreal extraLineSpacing = 0,
               QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setRole(CorvaneAppearance::Role role);
    CorvaneAppearance::Role role() const { return m_role; }
    // A colour that is no role (the stand-in for the system red), asked at every paint; an empty
    // function goes back to the role.
    void setColorProvider(std::function<QColor()> provider);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Lays the text out at the width (no wrapping when width < 0); the height used, and the lines'
    // positions when a painter is given.
    qreal layOut(qreal width, QPainter *painter) const;

    QString m_text;
    CorvaneAppearance::Role m_role;
    std::function<QColor()> m_colorProvider;
    qreal m_extra;
};
