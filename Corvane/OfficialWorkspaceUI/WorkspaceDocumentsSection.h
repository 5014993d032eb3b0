#pragma once

#include "workspace/WorkspaceDocument.h"

#include <QList>
#include <QWidget>

class WorkspaceResultArea;

// The Documents section: its header, the count of documents, and their rows in snapshot order or
// the message of a folder without Markdown documents.
class WorkspaceDocumentsSection : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceDocumentsSection(QWidget *parent = nullptr);
    WorkspaceResultArea &results() const { return *m_results; }
    void showDocuments(const QList<WorkspaceDocument> &documents);

private:
    WorkspaceResultArea *m_results;
};
