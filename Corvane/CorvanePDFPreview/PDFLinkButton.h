#pragma once

#include <QAbstractButton>

// A button drawn as a link: its text alone, in the accent colour, muted while disabled.
class PDFLinkButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PDFLinkButton(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
