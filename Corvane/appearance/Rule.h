#pragma once

#include <QWidget>

// A line one pixel high in the line role, as wide as its space; a left inset moves its start.
class Rule : public QWidget {
    Q_OBJECT

public:
    explicit Rule(QWidget *parent = nullptr, int leadingInset = 0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_inset;
};
