#pragma once

#include <QAbstractButton>

// The preview's outlined button: semibold 13 px text (and an optional symbol before it) in the ink
// colour, fully opaque when enabled and 0.45 when disabled, on a rounded paper fill (0.6 while
// pressed) with a 1 px line border. Its size hint is the label plus 14 px on either side, 38 high.
class PDFOutlineButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PDFOutlineButton(const QString &text, QString symbol = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    double fillOpacity() const;
    double textOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
