#pragma once

#include <QString>
#include <QWidget>

class QSpacerItem;

// One numbered check of the help card: the number, then its title over its detail, then (for the
// first step) the "SPACE" key cap, painted here so screen readers do not announce it.
class HelpStepRow : public QWidget {
    Q_OBJECT

public:
    HelpStepRow(const QString &number, const QString &title, const QString &detail, bool showsKeyCap,
                QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSpacerItem *m_keyCap = nullptr;
};
