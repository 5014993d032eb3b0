#pragma once

#include "CorvanePDFPreview/CorvanePDFPreviewModel.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PDFDocumentArea;
class TextButton;
class PDFOutlineButton;
class PDFPrimaryButton;
class PDFRoleLabel;
class PDFSymbolButton;
class QComboBox;
class QLabel;
class QStackedWidget;

namespace Platform {
class Alerts;
class FileDialogs;
class RevealInFileManager;
class UserDefaults;
} // namespace Platform

// The PDF preview a document window shows in place of its content: the toolbar (Back, paging,
// zoom, Save PDF), the paper and margins pickers with the stored default, and below them the
// loading view, the failure view or the document with its pages rail and export details. The
// first render starts when the preview is first shown; closing it (deleting the widget) cancels
// the render. Escape inside the preview, like Back, calls onBack.
class CorvanePDFPreview : public QWidget {
    Q_OBJECT

public:
    using Render = CorvanePDFPreviewModel::Render;

    // What the preview reaches outside itself, all of it handed in by the window that hosts it.
    struct Services {
        Platform::UserDefaults *defaults = nullptr;
        std::shared_ptr<Platform::FileDialogs> fileDialogs;
        std::shared_ptr<Platform::Alerts> alerts;
        std::shared_ptr<Platform::RevealInFileManager> reveal;
    };

    CorvanePDFPreview(QString title, Render render, std::function<void()> onBack, Services services,
                      QWidget *parent = nullptr);
    ~CorvanePDFPreview() override;

    // Where the save panel starts: the document's folder; the panel's own choice when unset.
    void setSaveFolder(const QString &folder) { m_saveFolder = folder; }

    CorvanePDFPreviewModel &model() { return *m_model; }

    // The Save PDF action: takes the current render, asks for a file and writes it.
    void savePDF();
    void storeDefaultPreset();
    void revealInFinder(const QUrl &file);

    // The document area while a document shows, else null.
    PDFDocumentArea *documentArea() const { return m_documentArea; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeToolbar();
    QWidget *makePresetBar();
    QWidget *makeLoadingView();
    QWidget *makeFailureView();
    void refresh();
    void showDocumentArea(bool shown);

    std::function<void()> m_onBack;
    Services m_services;
    std::optional<QString> m_saveFolder;
    CorvanePDFPreviewModel *m_model;

    PDFOutlineButton *m_back = nullptr;
    PDFSymbolButton *m_previous = nullptr;
    PDFRoleLabel *m_counter = nullptr;
    PDFSymbolButton *m_next = nullptr;
    PDFSymbolButton *m_zoomOut = nullptr;
    PDFSymbolButton *m_fit = nullptr;
    PDFSymbolButton *m_zoomIn = nullptr;
    PDFPrimaryButton *m_save = nullptr;
    QComboBox *m_paper = nullptr;
    QComboBox *m_margins = nullptr;
    TextButton *m_default = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_failure = nullptr;
    PDFRoleLabel *m_failureMessage = nullptr;
    QPointer<PDFDocumentArea> m_documentArea;
    bool m_alertShown = false;
};
