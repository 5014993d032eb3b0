#pragma once

#include "document/DocumentLook.h"

#include <QAbstractButton>

#include <optional>

// A button of the reader chrome: an icon with an optional text, either plain (the colour of a
// role, no ground) or filled (accent text on a blue rounded ground, dimmed while pressed).
class ReaderChromeButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { plain, filled };

    // image: a system image name ("magnifyingglass").
    ReaderChromeButton(QString image, const QString &text, Style style, CorvaneAppearance::Role foreground,
                       QSize minimum, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    QString m_image;
    Style m_style;
    CorvaneAppearance::Role m_foreground;
    QSize m_minimum;
};
