#pragma once

#include <QWidget>

// The General pane's fixed "System" box, 204 × 32 on the control background; it does nothing.
class AppearanceValueBox : public QWidget {
    Q_OBJECT

public:
    explicit AppearanceValueBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
