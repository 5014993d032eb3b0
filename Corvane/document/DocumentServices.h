#pragma once

#include "CorvanePDFPreview/CorvanePDFPreviewModel.h"
#include "PDFExportPreset.h"
#include "desktop/Alerts.h"
#include "desktop/Clipboard.h"
#include "desktop/FileDialogs.h"
#include "desktop/RevealInFileManager.h"
#include "desktop/SystemBeep.h"
#include "foundation/Bookmark.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;
class RecentMarkdownStore;

namespace Platform {
class UserDefaults;
}

// What a document window reaches outside itself: the desktop services (tests hand fakes), the
// recent documents, and the view that shows the PDF preview.
struct DocumentServices {
    // Asked by the PDF preview for the PDF of the document at a preset; the token is cancelled
    // when the preview no longer wants the answer.
    using PDFRender = CorvanePDFPreviewModel::Render;
    // Makes the PDF preview view: the title it shows, its render callback, its back action
    // (CorvanePDFPreview when absent).
    using PDFPreviewFactory =
        std::function<QWidget *(const QString &title, PDFRender render, std::function<void()> onBack)>;

    std::shared_ptr<Platform::SystemBeep> beep = Platform::SystemBeep::standard();
    std::shared_ptr<Platform::Alerts> alerts = Platform::Alerts::standard();
    std::shared_ptr<Platform::FileDialogs> fileDialogs = Platform::FileDialogs::standard();
    std::shared_ptr<Platform::Clipboard> clipboard = Platform::Clipboard::standard();
    std::shared_ptr<Platform::RevealInFileManager> reveal = Platform::RevealInFileManager::standard();
    // Access to the files the documents are saved to.
    std::shared_ptr<Platform::Bookmark> bookmarks = Platform::Bookmark::standard();
    // Where a file saved under a new name is recorded; the process's shared store when absent.
    RecentMarkdownStore *recents = nullptr;
    // Where the PDF preview keeps its default preset; the standard defaults when absent.
    Platform::UserDefaults *defaults = nullptr;
    PDFPreviewFactory makePDFPreview;
};
