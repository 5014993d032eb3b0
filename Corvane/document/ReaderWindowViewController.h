#pragma once

#include "PDFExportPreset.h"
#include "PDFPreviewRendering.h"
#include "document/ReaderControls.h"
#include "document/SplitPreviewViewController.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;
class ReaderOutline;
class ReaderStatus;
class ReaderToolbar;

// The content of every document window: the toolbar across the top, the status bar across the
// bottom, and between them the outline of headings beside the split view. It owns the window's
// ReaderControls, applies the mode, shows the outline by mode and width, follows the headings
// and the document's file, applies the reading zoom, scrolls the preview to a picked heading, and
// shows the PDF preview in place of the body and the status bar.
class ReaderWindowViewController : public QWidget {
    Q_OBJECT
public:
    using PDFRender = DocumentServices::PDFRender;

    static constexpr int outlineMinimumWindowWidth = 900;

    // Shows the given document model, or one of its own.
    ReaderWindowViewController(DocumentServices services, QWidget *parent, DocumentModel *model = nullptr);
    ~ReaderWindowViewController() override;

    DocumentModel *model() const { return m_split->model(); }
    SplitPreviewViewController *split() const { return m_split; }
    ReaderControls *controls() const { return m_controls; }
    ReaderToolbar *toolbar() const { return m_toolbar; }
    ReaderOutline *outline() const { return m_outline; }
    ReaderStatus *status() const { return m_status; }
    QWidget *body() const { return m_body; }
    QWidget *pdfHost() const { return m_pdfHost; }
    bool wantsOutline() const { return m_wantsOutline; }

    void setMode(ReaderMode mode);
    void updateOutline();
    void toggleOutline();
    void selectHeading(const QString &id);
    void setZoom(int percent);
    // Find in the pane the mode shows; nothing while the PDF preview covers the panes.
    void find();

    void showPDFPreview();
    void closePDFPreview();

    // What the PDF preview calls: renders the captured text for PDF with the first registered
    // provider (its error passes on) and hands the page to the captured renderer with the
    // preview's token. The closure's renders take turns, one at a time.
    static PDFRender pdfRender(QString title, std::optional<QUrl> sourceURL, QString markdown,
                               std::shared_ptr<PDFPreviewRendering> renderer);
    // The script that scrolls the page to the element with this id.
    static QString scrollToHeadingScript(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onHeadingsChange(const QList<ReaderHeading> &headings);
    void onDocumentURLChange(const std::optional<QUrl> &url);
    // The document's title and modified state on the window showing the reader.
    void showTitle();

    DocumentServices m_services;
    ReaderControls *m_controls;
    SplitPreviewViewController *m_split;
    QVBoxLayout *m_layout;
    ReaderToolbar *m_toolbar;
    QWidget *m_body;
    ReaderOutline *m_outline;
    ReaderStatus *m_status;
    QPointer<QWidget> m_pdfHost;
    bool m_wantsOutline = true;
};
