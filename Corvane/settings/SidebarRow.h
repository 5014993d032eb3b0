#pragma once

#include <QAbstractButton>

// A row of the settings sidebar: the pane's title, on a soft rounded fill in blue when it is the
// selection. Checkable, so screen readers hear which row is selected.
class SidebarRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit SidebarRow(const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
