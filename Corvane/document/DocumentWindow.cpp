#include "DocumentWindow.h"

#include "EditorViewController.h"
#include "ReaderWindowViewController.h"
#include "TitleFlasher.h"

#include <QCloseEvent>
#include <QPointer>

DocumentWindow::DocumentWindow(DocumentServices services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services)), m_reader(new ReaderWindowViewController(m_services, this)) {
    setObjectName(QStringLiteral("documentWindow"));
    setCentralWidget(m_reader);
    setWindowTitle(QStringLiteral("Corvane"));
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::setDocumentTitle(const QString &title) { TitleFlasher::forWindow(this)->setDocumentTitle(title); }

QString DocumentWindow::documentTitle() const {
    return TitleFlasher::forWindow(const_cast<DocumentWindow *>(this))->documentTitle();
}

bool DocumentWindow::hasUnsavedEdits() const { return m_reader->split()->editorVC()->isModified(); }

void DocumentWindow::confirmClose(std::function<void(bool)> completion) {
    if (m_mayClose || !hasUnsavedEdits()) {
        m_mayClose = true;
        if (completion)
            completion(true);
        return;
    }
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
    request.buttons = {{tr("Save"), Platform::AlertButton::Role::accept},
                       {tr("&Don’t Save"), Platform::AlertButton::Role::destructive},
                       {tr("Cancel"), Platform::AlertButton::Role::reject}};
    const QPointer<DocumentWindow> self(this);
    m_services.alerts->present(this, request, [self, completion](Platform::AlertResponse response) {
        if (!self)
            return;
        self->m_asking = false;
        const auto finish = [self, completion](bool mayClose) {
            if (self && mayClose)
                self->m_mayClose = true;
            if (completion)
                completion(self && mayClose);
        };
        switch (response.button) {
        case 0:
            // Untitled text goes through the save panel; a cancelled or failed save keeps the window.
            self->m_reader->split()->editorVC()->saveFile(finish);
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

void DocumentWindow::closeConfirmed() {
    m_mayClose = true;
    close();
}

void DocumentWindow::closeEvent(QCloseEvent *event) {
    if (m_mayClose || !hasUnsavedEdits()) {
        event->accept();
        emit closed(this);
        return;
    }
    event->ignore();
    const QPointer<DocumentWindow> self(this);
    confirmClose([self](bool mayClose) {
        if (self && mayClose)
            self->close();
    });
}
