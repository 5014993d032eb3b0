#pragma once

#include <QWidget>

// What the detail area shows without an open folder: the invitation and "Choose Folder…".
class WorkspaceEmptyState : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceEmptyState(QWidget *parent = nullptr);

signals:
    void chooseFolderRequested();
};
