#pragma once

#include <QAbstractButton>
#include <QString>

// One section row of the workspace sidebar: its symbol and title, the soft fill and the blue bar
// when selected. The whole row takes clicks, its empty part included.
class WorkspaceSidebarRow : public QAbstractButton {
    Q_OBJECT

public:
    WorkspaceSidebarRow(const QString &title, const QString &systemImage, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {198, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemImage;
    bool m_selected = false;
};
