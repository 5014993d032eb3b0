#pragma once

#include "DocumentExporting.h"
#include "document/EditorViewController.h"
#include "document/PreviewWebViewController.h"
#include "document/ReaderMode.h"

#include <QSplitter>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// The body of a document window: the source editor beside the live preview in Read, Split and
// Source modes, and the document commands (save, Copy HTML, export through a registered
// exporter, find in the pane the mode shows).
class SplitPreviewViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr double initialSourceFraction = 0.4;
    static constexpr int editorMinimum = 235;
    static constexpr int previewMinimum = 290;

    // Shows the given document model, or one of its own.
    SplitPreviewViewController(DocumentServices services, QWidget *parent, DocumentModel *model = nullptr);
    ~SplitPreviewViewController() override;

    DocumentModel *model() const { return m_editor->model(); }
    EditorViewController *editorVC() const { return m_editor; }
    PreviewWebViewController *previewVC() const { return m_preview; }
    QSplitter *splitter() const { return m_splitter; }
    ReaderMode mode() const { return m_mode; }
    double sourceFraction() const { return m_sourceFraction; }

    std::function<void(const QList<ReaderHeading> &headings)> onHeadingsChange;

    void setMode(ReaderMode mode, bool focus);

    void saveCurrentFile();
    void copyHTML();
    // Asks for a destination, then renders for the export's purpose and exports; the export
    // goes on when the window closes meanwhile.
    void exportUsing(std::shared_ptr<DocumentExporting> exporter);
    void findInSource();
    void flashTitle(const QString &text);

    // The purpose of an export to files with this extension.
    static RenderPurpose exportPurpose(const QString &extension);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString documentTitle(const QString &fallback) const;
    void placeDivider();
    static QCoro::Task<void> runExport(QPointer<SplitPreviewViewController> self, DocumentServices services,
                                       std::shared_ptr<DocumentExporting> exporter, QString markdown,
                                       RenderContext context, QUrl destination);

    DocumentServices m_services;
    QSplitter *m_splitter;
    EditorViewController *m_editor;
    PreviewWebViewController *m_preview;
    ReaderMode m_mode = ReaderMode::read;
    double m_sourceFraction = initialSourceFraction;
    // Split was applied before the splitter had a width: place the divider at its first layout.
    bool m_dividerPending = false;
};
