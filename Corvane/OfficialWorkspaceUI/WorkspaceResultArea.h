#pragma once

#include "workspace/WorkspaceDocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class PDFRoleLabel;
class QStackedWidget;
class WorkspaceCountCaption;
class WorkspaceDocumentList;

// The lower part of a list section: the count caption, then either the two-line message of an
// empty list or the list of document rows.
class WorkspaceResultArea : public QWidget {
    Q_OBJECT

public:
    // The names of the caption and the list, and the list's accessible name.
    WorkspaceResultArea(const QString &captionName, const QString &listName, const QString &listTitle,
                        QWidget *parent = nullptr);

    WorkspaceDocumentList *list() const { return m_list; }
    void setCaption(const QString &text);
    // The rows of the documents, each with its candidate excerpt.
    void showDocuments(QList<WorkspaceDocument> documents, QStringList excerpts = {});
    // The rows of items that each name a document and a candidate excerpt (search results,
    // references), in their order.
    template <typename Item, typename DocumentOf, typename ExcerptOf>
    void showItems(const QList<Item> &items, DocumentOf documentOf, ExcerptOf excerptOf) {
        QList<WorkspaceDocument> documents;
        QStringList excerpts;
        documents.reserve(items.size());
        excerpts.reserve(items.size());
        for (const Item &item : items) {
            documents.append(documentOf(item));
            excerpts.append(excerptOf(item));
        }
        showDocuments(std::move(documents), std::move(excerpts));
    }
    void showMessage(const QString &title, const QString &detail);

private:
    WorkspaceCountCaption *m_caption;
    QStackedWidget *m_area;
    QWidget *m_message;
    PDFRoleLabel *m_messageTitle;
    PDFRoleLabel *m_messageDetail;
    WorkspaceDocumentList *m_list;
};
