#pragma once

#include "workspace/WorkspaceDocument.h"
#include "workspace/WorkspaceReference.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class WorkspaceDocumentPicker;
class WorkspaceResultArea;

// The Backlinks section: its header, the document picker, the count of backlinks and the rows of
// the documents linking to the subject, or the message that stands for them. The picker's items
// are keyed by row, as ids repeat.
class WorkspaceBacklinksSection : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceBacklinksSection(QWidget *parent = nullptr);
    WorkspaceResultArea &results() const { return *m_results; }
    // The documents the picker offers; it is filled again when next shown.
    void setDocuments(const QList<WorkspaceDocument> &documents);
    // The picker set to the selection, the subject's backlinks or the message without them.
    void showBacklinks(const std::optional<QString> &selectedID, const std::optional<WorkspaceDocument> &subject,
                       const QList<WorkspaceReference> &backlinks);

signals:
    // The picker's choice: a document id, or none for "Choose a document".
    void documentPicked(const std::optional<QString> &id);

private:
    void fillPicker(const std::optional<QString> &selectedID);
    void applyRoles();

    QList<WorkspaceDocument> m_documents;
    bool m_pickerStale = true;
    WorkspaceDocumentPicker *m_picker;
    WorkspaceResultArea *m_results;
};
