#pragma once

#include <QAbstractButton>

// A plain toolbar button of a fixed size showing a symbol, or a short text, in the ink colour
// (muted while disabled); its whole frame takes clicks.
class PDFSymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    // An empty symbol shows the text instead.
    PDFSymbolButton(QString symbol, const QString &text, QSize size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QSize m_size;
};
