#pragma once

#include "DocumentExporting.h"
#include "document/DocumentServices.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class DocumentModel;
class ReaderWindowViewController;

// A document window: a main window whose central widget is the reader, with a menu bar of its
// own (the application attaches its menus through the window controller's hook). It owns the
// document model its reader shows. Whenever it closes with unsaved edits it asks first: Save,
// Don't Save or Cancel.
class DocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    DocumentWindow(DocumentServices services, QWidget *parent = nullptr);
    ~DocumentWindow() override;

    DocumentModel *model() const { return m_model; }
    ReaderWindowViewController *reader() const { return m_reader; }

    // The document's own title (a confirmation may briefly stand in its place).
    void setDocumentTitle(const QString &title);
    QString documentTitle() const;

    bool hasUnsavedEdits() const;

    // The document commands of its menus.
    void copyRenderedHTML();
    void exportUsing(std::shared_ptr<DocumentExporting> exporter);
    // Asks about unsaved edits, if there are any, and hears whether the window may close: true
    // after Save (once the text is written) or Don't Save, false after Cancel or a failed save.
    // Nothing is remembered: edits made afterwards are asked about again.
    void confirmClose(std::function<void(bool mayClose)> completion);
    // Closes now without asking (once the user decided).
    void closeConfirmed();

signals:
    // The window has closed (the close was accepted).
    void closed(DocumentWindow *window);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DocumentServices m_services;
    DocumentModel *m_model;
    ReaderWindowViewController *m_reader;
    bool m_closingConfirmed = false;
    bool m_asking = false;
};
