#pragma once

#include <QAbstractButton>

// The preview's filled button: semibold 13 px text (and an optional symbol before it) in the
// accent text colour on a rounded blue fill, fully opaque when enabled, 0.8 while pressed and 0.45
// when disabled. Its size hint is the label plus 18 px on either side at the given height.
class PDFPrimaryButton : public QAbstractButton {
    Q_OBJECT

public:
    PDFPrimaryButton(const QString &text, QString symbol, int height, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The fill's opacity for the button's present state.
    double fillOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_height;
};
