#pragma once

#include <QWidget>

// The help card's closing note on a soft rounded box, led by the "info.circle" image.
class HelpNoteBox : public QWidget {
    Q_OBJECT

public:
    explicit HelpNoteBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect m_imageRect;
};
