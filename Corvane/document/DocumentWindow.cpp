/*
 * Ties a document model to the reader that shows it and decides when the window may close. A close
 * with unsaved edits is refused at first while confirmClose() puts up a sheet; a favourable answer
 * starts a second close through closeConfirmed(). Two flags steer this: one lets that second close
 * pass, the other keeps a second sheet from opening.
 */
#include "document/DocumentWindow.h"

#include "document/DocumentModel.h"
#include "document/ReaderWindowViewController.h"

#include <QCloseEvent>
#include <QPointer>

// The services are moved into the member first, so the model and the reader must be built from
// m_services, not from the emptied parameter.
DocumentWindow::DocumentWindow(DocumentServices services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services)), m_model(new DocumentModel(m_services, this)),
      m_reader(new ReaderWindowViewController(m_services, this, m_model)) {
    setObjectName(QStringLiteral("documentWindow"));
    setCentralWidget(m_reader);
    setWindowTitle(QStringLiteral("Corvane"));
}

DocumentWindow::~DocumentWindow() {
    // The views go before the model whose text they show.
    delete m_reader;
}

void DocumentWindow::setDocumentTitle(const QString &title) { m_model->setTitle(title); }

QString DocumentWindow::documentTitle() const { return m_model->title(); }

bool DocumentWindow::hasUnsavedEdits() const { return m_model->isModified(); }

void DocumentWindow::copyRenderedHTML() { m_reader->split()->copyHTML(); }

void DocumentWindow::exportUsing(std::shared_ptr<DocumentExporting> exporter) {
    m_reader->split()->exportUsing(std::move(exporter));
}

void DocumentWindow::confirmClose(std::function<void(bool)> completion) {
    if (!hasUnsavedEdits()) {
        if (completion)
            completion(true);
        return;
    }
    // While a sheet is open, a further request is answered false at once rather than queued.
    if (m_asking) {
        if (completion)
            completion(false);
        return;
    }
    m_asking = true;
    Platform::AlertRequest request;
    request.messageText = tr("Do you want to save the changes you made to “%1”?").arg(documentTitle());
    request.informativeText = tr("Your changes will be lost if you don’t save them.");
    request.style = Platform::AlertRequest::Style::warning;
    request.modality = Platform::AlertRequest::Modality::sheet;
    // The order matters: the response gives the index of the button, so 0 is Save and 1 is Don’t
    // Save below.
    request.buttons = {{tr("Save"), Platform::AlertButton::Role::accept},
                       {tr("&Don’t Save"), Platform::AlertButton::Role::destructive},
                       {tr("Cancel"), Platform::AlertButton::Role::reject}};
    const QPointer<DocumentWindow> self(this);
    m_services.alerts->present(this, request, [self, completion](Platform::AlertResponse response) {
        if (!self)
            return;
        self->m_asking = false;
        // A save may end after the window is gone, in which case the completion hears false.
        const auto finish = [self, completion](bool mayClose) {
            if (completion)
                completion(self && mayClose);
        };
        switch (response.button) {
        case 0:
            // Untitled text goes through the save panel; a cancelled or failed save keeps the window.
            self->m_model->save(self, finish);
            break;
        case 1:
            finish(true);
            break;
        default:
            finish(false);
            break;
        }
    });
}

// After Don’t Save the text is still modified, so without the flag closeEvent() would ask again.
// close() delivers its event before returning, so the flag covers this one attempt.
void DocumentWindow::closeConfirmed() {
    m_closingConfirmed = true;
    close();
    m_closingConfirmed = false;
}

void DocumentWindow::closeEvent(QCloseEvent *event) {
    if (m_closingConfirmed || !hasUnsavedEdits()) {
        event->accept();
        emit closed(this);
        return;
    }
    // The answer comes later, so this close has to be refused now.
    event->ignore();
    const QPointer<DocumentWindow> self(this);
    confirmClose([self](bool mayClose) {
        if (self && mayClose)
            self->closeConfirmed();
    });
}
