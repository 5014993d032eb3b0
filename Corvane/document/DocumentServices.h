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

// What a document window reaches outside itself: the desktop services, the recent documents, and
// the view that shows the PDF preview. Handed in whole by whoever makes the window (the window
// controller's environment, tests their fakes); nothing is filled in here.
struct DocumentServices {
    // Asked by the PDF preview for the PDF of the document at a preset; the token is cancelled
    // when the preview no longer wants the answer.
    using PDFRender = CorvanePDFPreviewModel::Render;
    // Makes the PDF preview view: the title it shows, its render callback, its back action
    // (CorvanePDFPreview when absent).
    using PDFPreviewFactory =
        std::function<QWidget *(const QString &title, PDFRender render, std::function<void()> onBack)>;

    std::shared_ptr<Platform::SystemBeep> beep;
    std::shared_ptr<Platform::Alerts> alerts;
    std::shared_ptr<Platform::FileDialogs> fileDialogs;
    std::shared_ptr<Platform::Clipboard> clipboard;
    std::shared_ptr<Platform::RevealInFileManager> reveal;
    // Access to the files the documents are saved to.
    std::shared_ptr<Platform::Bookmark> bookmarks;
    // Where a file saved under a new name is recorded; not recorded when absent.
    RecentMarkdownStore *recents = nullptr;
    // Where the PDF preview keeps its default preset (the real preview needs it).
    Platform::UserDefaults *defaults = nullptr;
    PDFPreviewFactory makePDFPreview;
};
