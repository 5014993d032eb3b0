#pragma once

#include <QWidget>

// A framed block of explanatory text: its content with 18 around it on a paper rounded box.
class SettingsNote : public QWidget {
    Q_OBJECT

public:
    explicit SettingsNote(QWidget *content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
