#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QString>
#include <QWidget>

// A system image in a role, tinted at every paint; hidden from accessibility (it only decorates).
class WorkspaceSymbol : public QWidget {
    Q_OBJECT

public:
    WorkspaceSymbol(const QString &systemName, CorvaneAppearance::Role role, int side, QWidget *parent = nullptr);
    const QString &systemName() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    CorvaneAppearance::Role m_role;
};
