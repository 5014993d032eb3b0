#pragma once

#include <QWidget>

// The top of every settings pane: "NN / PREFERENCES", the title, a subtitle and a rule.
class SettingsHeading : public QWidget {
    Q_OBJECT

public:
    SettingsHeading(const QString &number, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
};
