#pragma once

#include <QWidget>

class QHBoxLayout;

// A row of toolbar controls on a rounded paper fill with a 1 px line border, 32 px high with 8 px
// of room on either side.
class PDFToolbarGroup : public QWidget {
    Q_OBJECT

public:
    PDFToolbarGroup(int spacing, QWidget *parent = nullptr);
    void add(QWidget *control);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
};
