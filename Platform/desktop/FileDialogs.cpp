/*
 * Builds QFileDialog panels for opening and saving and shows them without blocking, so both choose
 * calls return before the user has answered. A shared helper sets the parent, modality, filter and
 * directory; each call then adds its own mode and preselection, connects the completion to the
 * dialog's finished signal and shows the panel last.
 */
#include "desktop/FileDialogs.h"

#include "desktop/PlainText.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace Platform {

namespace {
QFileDialog *makePanel(QWidget *parent, const QString &title, const QString &filterName,
                       const QStringList &extensions, const std::optional<QString> &directory) {
    // The panel belongs to the parent's top-level window, not to the widget passed in, so its
    // modality blocks that whole window.
    QWidget *window = parent ? parent->window() : nullptr;
    auto *panel = new QFileDialog(window, title);
    panel->setObjectName(QStringLiteral("filePanel"));
    // No caller keeps the pointer, so the dialog frees itself once closed. That deletion is
    // deferred, which lets the finished handlers still read the selection.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::NonModal);
    if (!extensions.isEmpty())
        panel->setNameFilter(FileDialogs::nameFilter(filterName, extensions));
    if (directory)
        panel->setDirectory(*directory);
    return panel;
}
} // namespace

QString FileDialogs::nameFilter(const QString &filterName, const QStringList &extensions) {
    QStringList patterns;
    for (const QString &extension : extensions) {
        for (const QString &form : {extension.toLower(), extension.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + form;
            // An extension without letters, or one listed in both cases, would otherwise appear
            // twice.
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    // "Markdown" with the extension "md" gives "Markdown (*.md *.MD)". The two-argument arg()
    // fills both places in one pass, so a "%2" inside the filter name stays as written.
    return QStringLiteral("%1 (%2)").arg(filterName, patterns.join(QLatin1Char(' ')));
}

void FileDialogs::chooseToOpen(QWidget *parent, const OpenPanelRequest &request,
                               std::function<void(QList<QUrl>)> completion) {
    // Extensions are dropped when folders are chosen, so that panel gets no name filter.
    QFileDialog *panel = makePanel(parent, request.title, request.filterName,
                                   request.chooseDirectories ? QStringList() : request.allowedExtensions,
                                   request.directory);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    if (request.chooseDirectories) {
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
    } else {
        panel->setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    panel->setOption(QFileDialog::ReadOnly, request.readOnly);
    if (request.message) {
        // The desktop's own panel has no place for a message; Qt's panel is a grid to add to.
        panel->setOption(QFileDialog::DontUseNativeDialog);
        if (auto *grid = qobject_cast<QGridLayout *>(panel->layout())) {
            auto *label = new QLabel(*request.message, panel);
            label->setObjectName(QStringLiteral("filePanelMessage"));
            label->setWordWrap(true);
            // rowCount() is the index just past the last row, so the label gets a new row of its
            // own across all columns.
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (request.selectedFile)
        panel->selectFile(*request.selectedFile);
    // The message names the file the user is asked for.
    PlainText::enforce(panel);
    // A cancelled panel reports an empty list, whatever was selected in it.
    QObject::connect(panel, &QDialog::finished, panel, [panel, completion](int result) {
        if (completion)
            completion(result == QDialog::Accepted ? panel->selectedUrls() : QList<QUrl>());
    });
    // show(), not open(): open() makes every dialog window-modal.
    panel->show();
}

void FileDialogs::chooseToSave(QWidget *parent, const SavePanelRequest &request,
                               std::function<void(std::optional<QUrl>)> completion) {
    QFileDialog *panel = makePanel(parent, request.title, request.filterName, request.allowedExtensions,
                                   request.directory);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    if (!request.defaultSuffix.isEmpty())
        panel->setDefaultSuffix(request.defaultSuffix);
    if (!request.suggestedName.isEmpty())
        panel->selectFile(request.suggestedName);
    QObject::connect(panel, &QDialog::finished, panel, [panel, completion](int result) {
        if (!completion)
            return;
        const QList<QUrl> chosen = panel->selectedUrls();
        // constFirst() needs a non-empty list, so an accepted panel without a selection counts as
        // cancelled.
        if (result == QDialog::Accepted && !chosen.isEmpty())
            completion(chosen.constFirst());
        else
            completion(std::nullopt);
    });
    PlainText::enforce(panel);
    // show(), not open(): open() makes every dialog window-modal.
    panel->show();
}

std::shared_ptr<FileDialogs> FileDialogs::standard() {
    static const std::shared_ptr<FileDialogs> dialogs = std::make_shared<FileDialogs>();
    return dialogs;
}

} // namespace Platform
