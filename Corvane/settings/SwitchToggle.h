#pragma once

#include <QAbstractButton>

// A switch with its label: the label on the left at 15 px, a painted pill and knob at the right
// edge of the column. Checkable; wired through toggled, which accessibility's toggle also emits.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchToggle(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
