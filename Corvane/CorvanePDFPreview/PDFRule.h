#pragma once

#include <QWidget>

// A 1 px rule in the line colour, across (horizontal) or down (vertical) its parent.
class PDFRule : public QWidget {
    Q_OBJECT

public:
    explicit PDFRule(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
