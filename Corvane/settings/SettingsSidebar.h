#pragma once

#include <QWidget>

// The settings window's left column on the rail colour: the brand line and the pane rows.
class SettingsSidebar : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSidebar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
