#pragma once

#include "workspace/WorkspaceSearchResult.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QLineEdit;
class WorkspaceResultArea;

// The Search section: its header, the search field with its clear button, the count of matches
// and the result rows or the message that stands for them. Emits what the user does; shows what
// it is given.
class WorkspaceSearchSection : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceSearchSection(QWidget *parent = nullptr);
    WorkspaceResultArea &results() const { return *m_results; }
    // The field follows the query without reporting it as an edit.
    void showSearch(const QString &query, const QList<WorkspaceSearchResult> &results);
    void focusField();

signals:
    void queryEdited(const QString &query);
    void submitted();
    void clearRequested();

private:
    void applyRoles();

    QLineEdit *m_field;
    QAction *m_clear;
    WorkspaceResultArea *m_results;
};
