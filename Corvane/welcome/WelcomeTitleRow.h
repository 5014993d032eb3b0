#pragma once

#include <QLabel>

// The welcome window's title row; screen readers are told it is a heading.
class WelcomeTitleRow : public QLabel {
    Q_OBJECT

public:
    explicit WelcomeTitleRow(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
