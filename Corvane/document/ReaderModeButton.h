#pragma once

#include <QAbstractButton>

// One segment of the mode picker: the current mode on a paper ground with a thin blue outline
// and semibold ink text; the others muted on the picker's rail; a pressed one lights up.
class ReaderModeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReaderModeButton(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
