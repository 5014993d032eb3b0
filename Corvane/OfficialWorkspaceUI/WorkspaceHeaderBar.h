#pragma once

#include <QWidget>

class FilledButton;

// The bar across the top of the workspace window: the folder symbol and "Workspace", then
// "Choose Folder…" and, while a folder is open, "Refresh" and "Close folder".
class WorkspaceHeaderBar : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceHeaderBar(QWidget *parent = nullptr);
    void setFolderOpen(bool open);
    void setRefreshEnabled(bool enabled);

signals:
    void chooseFolderRequested();
    void refreshRequested();
    void closeFolderRequested();

private:
    FilledButton *m_refreshButton;
    FilledButton *m_closeButton;
};
