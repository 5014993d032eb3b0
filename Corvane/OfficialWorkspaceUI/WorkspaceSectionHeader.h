#pragma once

#include <QString>
#include <QWidget>

// The two texts over a workspace section: its title in the display font, its subtitle muted and
// wrapped, 5 px apart, with the section's own space below.
class WorkspaceSectionHeader : public QWidget {
    Q_OBJECT

public:
    WorkspaceSectionHeader(const QString &title, const QString &subtitle, int below, QWidget *parent = nullptr);
};
