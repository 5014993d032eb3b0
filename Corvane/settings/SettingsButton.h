#pragma once

#include <QPushButton>

// The settings panes' button: its label at 14 px, 13 either side, 34 high, on a rounded fill that
// dims to 70 % while pressed (the label keeps full opacity). The plain form fills with the
// palette's control background and draws the label in ink; the prominent form fills with blue.
class SettingsButton : public QPushButton {
    Q_OBJECT

public:
    explicit SettingsButton(const QString &text, bool prominent = false, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_prominent;
};
