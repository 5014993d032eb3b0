#pragma once

#include <QLabel>

// A caption-sized line in the system's red (#FF3B30, #FF453A under the dark appearance), the
// colour taken each time it paints.
class SettingsErrorLine : public QLabel {
    Q_OBJECT

public:
    explicit SettingsErrorLine(QWidget *parent = nullptr);

    static QColor textColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};
