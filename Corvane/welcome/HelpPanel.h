#pragma once

#include <QString>
#include <QWidget>

// The welcome window's Quick Look help: a card of three checks, the first naming the sample file,
// and a note that Open Markdown still works meanwhile. It has no actions of its own.
class HelpPanel : public QWidget {
    Q_OBJECT

public:
    explicit HelpPanel(const QString &sampleName, QWidget *parent = nullptr);

    // The detail text of the first step.
    static QString firstStepDetail(const QString &sampleName);

protected:
    void paintEvent(QPaintEvent *event) override;
};
