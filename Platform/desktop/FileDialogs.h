#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Platform {

// The open panel: files of the allowed extensions (matched without regard to case), or a folder.
struct OpenPanelRequest {
    QString title;
    // A line shown in the panel below its file list ("Choose x.md to open this link.").
    std::optional<QString> message{};
    // The filter's name shown with the patterns ("Markdown").
    QString filterName;
    // Extensions without the dot; empty allows every file.
    QStringList allowedExtensions;
    std::optional<QString> directory;
    // A file name preselected in the directory.
    std::optional<QString> selectedFile;
    bool chooseDirectories = false;
    bool allowsMultipleSelection = false;
    bool readOnly = false;
};

// The save panel: a suggested name whose extension is added when the user types none.
struct SavePanelRequest {
    QString title;
    QString filterName;
    QStringList allowedExtensions;
    std::optional<QString> directory;
    QString suggestedName;
    // Appended when the chosen name has no extension; empty leaves names as typed.
    QString defaultSuffix;
};

// Open and save panels. The standard one shows QFileDialog without a nested loop (never exec()):
// modal to the parent's window when there is a parent, a free window otherwise. The completion is
// called once, with nothing when the panel was cancelled. Tests hand views a FakeFileDialogs.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    virtual void chooseToOpen(QWidget *parent, const OpenPanelRequest &request,
                              std::function<void(QList<QUrl>)> completion);
    virtual void chooseToSave(QWidget *parent, const SavePanelRequest &request,
                              std::function<void(std::optional<QUrl>)> completion);

    // "Markdown (*.md *.MD …)": every extension in lower and upper case, since the desktop's
    // patterns are case-sensitive.
    static QString nameFilter(const QString &filterName, const QStringList &extensions);

    static std::shared_ptr<FileDialogs> standard();
};

} // namespace Platform
