#pragma once

#include <QWidget>

// A line one pixel thick in the line role, across its space (or down it, when vertical); a
// leading inset moves the start of a horizontal one.
class Rule : public QWidget {
    Q_OBJECT

public:
    explicit Rule(QWidget *parent = nullptr, int leadingInset = 0);
    explicit Rule(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_inset = 0;
};
