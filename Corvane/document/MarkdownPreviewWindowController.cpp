/*
 * Opens, tracks and closes the document windows. Opening a file resolves its address through the
 * recent store and reads it before a window is made, so a failed read leaves no empty window
 * behind. m_windows lists the live windows; the closed and destroyed signals both take a window
 * out of it through forget, which also refreshes the logout inhibitor. Quitting takes two steps:
 * confirmCloseAll settles unsaved edits, then closeAll closes without asking, so the second
 * belongs after a true answer from the first. Panels and questions answer through callbacks, which
 * hold guarded pointers because windows may go meanwhile.
 */
#include "document/MarkdownPreviewWindowController.h"

#include "desktop/WindowActivation.h"
#include "document/DocumentLinkPolicy.h"
#include "document/DocumentModel.h"
#include "document/DocumentText.h"
#include "document/DocumentWindow.h"
#include "document/EditorViewController.h"
#include "document/PreviewWebViewController.h"
#include "document/ReaderWindowViewController.h"
#include "document/SourceTextView.h"
#include "foundation/FileReadError.h"
#include "foundation/PathNames.h"
#include "foundation/UserDefaults.h"
#include "recents/RecentMarkdownStore.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

MarkdownPreviewWindowController::Environment MarkdownPreviewWindowController::Environment::standard() {
    Environment environment;
    environment.services.beep = Platform::SystemBeep::standard();
    environment.services.alerts = Platform::Alerts::standard();
    environment.services.fileDialogs = Platform::FileDialogs::standard();
    environment.services.clipboard = Platform::Clipboard::standard();
    environment.services.reveal = Platform::RevealInFileManager::standard();
    environment.recents = &RecentMarkdownStore::shared();
    environment.defaults = &Platform::UserDefaults::standard();
    environment.bookmarks = Platform::Bookmark::standard();
    environment.externalOpener = Platform::ExternalUrlOpener::standard();
    environment.dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    environment.logoutInhibitor = Platform::LogoutInhibitor::standard();
    return environment;
}

MarkdownPreviewWindowController::MarkdownPreviewWindowController(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)) {
    // The windows' editors record saved files and reach files through the same store and
    // bookmarks as the controller.
    if (!m_env.services.recents)
        m_env.services.recents = m_env.recents;
    if (!m_env.services.defaults)
        m_env.services.defaults = m_env.defaults;
    m_env.services.bookmarks = m_env.bookmarks;
}

MarkdownPreviewWindowController::~MarkdownPreviewWindowController() {
    // The list is emptied before the windows are deleted: each deletion emits destroyed, and
    // forget then finds nothing to remove, so no windowsChanged goes out and no inhibitor update
    // runs over half-deleted windows.
    const QList<DocumentWindow *> windows = m_windows;
    m_windows.clear();
    qDeleteAll(windows);
}

MarkdownPreviewWindowController &MarkdownPreviewWindowController::shared() {
    // Allocated once and never deleted, so the windows are not torn down during static
    // destruction, when the application object may be gone.
    static auto *controller = new MarkdownPreviewWindowController(Environment::standard());
    return *controller;
}

bool MarkdownPreviewWindowController::hasMarkdownExtension(const QString &path) {
    return Platform::MarkdownFileExtensions::matches(QFileInfo(path).fileName());
}

// Takes the default size, or the screen's less 24 pixels where that is smaller, and centres it. An
// available area of 1920×1040 at the origin gives 1280×800 at (320, 120); one of 1280×720 gives
// 1256×696 at (12, 12).
QRect MarkdownPreviewWindowController::fittedFrame(const QRect &available) {
    const int width = std::min(available.width() - 24, defaultWidth);
    const int height = std::min(available.height() - 24, defaultHeight);
    const QPointF centre = QRectF(available).center();
    return QRect(qRound(centre.x() - width / 2.0), qRound(centre.y() - height / 2.0), width, height);
}

void MarkdownPreviewWindowController::positionWindow(QWidget *window) const {
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->setGeometry(fittedFrame(screen->availableGeometry()));
}

// The signals, the link callback and the menu bar are wired here, before the window is shown. The
// caller gets an empty window, fills it and then calls present.
DocumentWindow *MarkdownPreviewWindowController::makeWindow() {
    auto *window = new DocumentWindow(m_env.services);
    window->resize(defaultWidth, defaultHeight);
    window->setMinimumSize(minimumWidth, minimumHeight);
    // Deletion is deferred because the window is still emitting its own signal here; deleting it
    // at once would destroy the object whose code is running.
    connect(window, &DocumentWindow::closed, this, [this](DocumentWindow *closed) {
        forget(closed);
        closed->deleteLater();
    });
    // Catches a window deleted without closing first. Only its QObject part is left by now, so the
    // pointer may be compared but not used. After a normal close, forget finds nothing and stays
    // silent.
    connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
    connect(window->model(), &DocumentModel::modifiedChanged, this, &MarkdownPreviewWindowController::updateLogoutInhibitor);
    connect(window->model(), &DocumentModel::titleChanged, this, &MarkdownPreviewWindowController::updateLogoutInhibitor);
    const QPointer<DocumentWindow> guarded(window);
    window->reader()->split()->previewVC()->onLinkActivated = [this, guarded](const QString &href) {
        if (guarded)
            handlePreviewLink(guarded, href);
    };
    m_windows.append(window);
    if (attachMenuBar)
        attachMenuBar(window);
    emit windowsChanged();
    return window;
}

// A repeated call for the same window does nothing, as removeAll then returns 0. The removal comes
// before the inhibitor update, which calls into each listed window and must not meet one being
// destroyed.
void MarkdownPreviewWindowController::forget(DocumentWindow *window) {
    if (m_windows.removeAll(window) > 0) {
        emit windowsChanged();
        updateLogoutInhibitor();
    }
}

void MarkdownPreviewWindowController::updateLogoutInhibitor() {
    if (!m_env.logoutInhibitor)
        return;
    // Two unsaved windows titled Notes and Plan are named as “Notes”, “Plan” in the reason; with
    // no unsaved window the list stays empty and the inhibitor is let go.
    QStringList unsaved;
    for (DocumentWindow *window : std::as_const(m_windows)) {
        if (window->hasUnsavedEdits())
            unsaved.append(QStringLiteral("“%1”").arg(window->documentTitle()));
    }
    m_env.logoutInhibitor->setInhibited(!unsaved.isEmpty(),
                                        tr("Unsaved changes in %1").arg(unsaved.join(QStringLiteral(", "))));
}

void MarkdownPreviewWindowController::present(DocumentWindow *window, bool focusEditor) {
    positionWindow(window);
    Platform::WindowActivation::bringForward(window);
    if (focusEditor)
        window->reader()->split()->editorVC()->textView()->setFocus();
}

bool MarkdownPreviewWindowController::open(const QUrl &url, bool showErrors) {
    const std::optional<OpenFailure> failure = openReportingFailure(url);
    if (failure && showErrors)
        showOpenErrors({*failure});
    return !failure;
}

std::optional<MarkdownPreviewWindowController::OpenFailure>
MarkdownPreviewWindowController::openReportingFailure(const QUrl &url) {
    const QUrl resolved = m_env.recents ? m_env.recents->resolvedURL(url) : url;
    // Access is held from before the read until the window is presented. The failing and the
    // succeeding path each end it, but only if it was started.
    const bool accessing = m_env.bookmarks->startAccessing(resolved);
    DocumentModel::Loaded loaded;
    try {
        // An address that is not a local file is thrown as notFound, so it leaves through the same
        // catch as a failed read, with access ended and a reason given.
        if (!resolved.isLocalFile())
            throw Platform::FileReadError(Platform::FileReadError::Kind::notFound, resolved.toString());
        loaded = DocumentModel::read(resolved.toLocalFile());
    } catch (const CorvaneError &error) {
        if (accessing)
            m_env.bookmarks->stopAccessing(resolved);
        const QString path = resolved.isLocalFile() ? resolved.toLocalFile() : resolved.toString();
        // The failure carries the address as it was asked for, not the resolved one;
        // showOpenErrors removes entries from the recent store by it.
        return OpenFailure{url, path, openErrorReason(error, path)};
    }
    DocumentWindow *window = makeWindow();
    window->setDocumentTitle(Platform::deletingPathExtension(resolved.fileName()));
    window->model()->setLoaded(loaded, resolved);
    m_lastFolder = QFileInfo(resolved.toLocalFile()).absolutePath();
    if (m_env.recents)
        m_env.recents->add(resolved);
    present(window, false);
    if (accessing)
        m_env.bookmarks->stopAccessing(resolved);
    return std::nullopt;
}

// Only file read errors are reworded; others give their own description. For unreadable, the file
// is looked at again: if it reports itself readable the general message is used, otherwise
// permission is named.
QString MarkdownPreviewWindowController::openErrorReason(const CorvaneError &error, const QString &path) {
    const auto *read = dynamic_cast<const Platform::FileReadError *>(&error);
    if (!read)
        return error.errorDescription();
    using Kind = Platform::FileReadError::Kind;
    switch (read->kind()) {
    case Kind::notFound:
        return tr("There is no such file.");
    case Kind::notRegularFile:
        return QFileInfo(path).isDir() ? tr("It is a folder.") : tr("It isn’t a regular file.");
    case Kind::tooLarge:
        return tr("It is larger than 64 MiB.");
    case Kind::notUTF8:
        return tr("It isn’t UTF-8 text.");
    case Kind::unreadable:
        break;
    }
    return QFileInfo(path).isReadable() ? tr("It couldn’t be read.") : tr("You don’t have permission to read it.");
}

void MarkdownPreviewWindowController::showOpenError(const CorvaneError &error, const QUrl &url) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    presentOpenErrors({{url, path, openErrorReason(error, path)}});
}

void MarkdownPreviewWindowController::showOpenErrors(const QList<OpenFailure> &failures) {
    if (failures.isEmpty())
        return;
    if (m_env.recents) {
        QList<QUrl> given;
        for (const OpenFailure &failure : failures)
            given.append(failure.url);
        m_env.recents->remove(given);
    }
    presentOpenErrors(failures);
}

void MarkdownPreviewWindowController::presentOpenErrors(const QList<OpenFailure> &failures) {
    QString told;
    if (failures.size() == 1) {
        told = failures.constFirst().path + QStringLiteral("\n\n") + failures.constFirst().reason;
    } else {
        // A line for each of the first few; the rest are counted.
        QStringList lines;
        for (const OpenFailure &failure : failures.first(std::min<qsizetype>(failures.size(), shownOpenFailures)))
            lines.append(tr("%1 — %2").arg(failure.path, failure.reason));
        told = lines.join(QLatin1Char('\n'));
        // Seven failures give five lines and “And 2 more files.”; six give the singular form. With
        // five or fewer, more is zero or negative and nothing is added.
        if (const qsizetype more = failures.size() - shownOpenFailures; more > 0)
            told += QStringLiteral("\n\n") +
                    (more == 1 ? tr("And 1 more file.") : tr("And %1 more files.").arg(QLocale().toString(more)));
    }
    Platform::AlertRequest request;
    request.messageText = tr("Unable to Open Markdown File");
    request.informativeText = told;
    request.style = Platform::AlertRequest::Style::warning;
    request.modality = Platform::AlertRequest::Modality::application;
    m_env.services.alerts->present(nullptr, request, {});
}

// A null pointer or another kind of widget fails the cast, and a new document has no URL; both
// fall through to the last folder, which is checked again because it may have been removed since.
QString MarkdownPreviewWindowController::openPanelFolder(QWidget *from) const {
    if (auto *window = qobject_cast<DocumentWindow *>(from); window && window->model()->url() &&
                                                             window->model()->url()->isLocalFile())
        return QFileInfo(window->model()->url()->toLocalFile()).absolutePath();
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    return QDir::homePath();
}

void MarkdownPreviewWindowController::openDocument(QWidget *replacing, QWidget *from) {
    Platform::OpenPanelRequest request;
    request.title = tr("Open Markdown File");
    request.filterName = tr("Markdown");
    request.allowedExtensions = markdownExtensions;
    request.directory = openPanelFolder(from ? from : replacing);
    // The panel answers through a callback, by which time the controller or the window to replace
    // may be gone, so both are guarded. An empty list means nothing was chosen, and nothing
    // closes.
    const QPointer<MarkdownPreviewWindowController> self(this);
    const QPointer<QWidget> toReplace(replacing);
    m_env.services.fileDialogs->chooseToOpen(nullptr, request, [self, toReplace](QList<QUrl> urls) {
        if (urls.isEmpty() || !self)
            return;
        // On Linux closing the last window may quit: the window goes only when the file opened.
        if (self->open(urls.constFirst(), true) && toReplace)
            toReplace->close();
    });
}

// The first try is quiet: a failure neither alerts nor removes the file from the recent store. A
// file that exists but did not open leads to a panel with it preselected, and the choice is opened
// with errors shown.
void MarkdownPreviewWindowController::openLinkedDocument(const QUrl &url, QWidget *from) {
    if (open(url, false))
        return;
    const QFileInfo info(url.toLocalFile());
    // Nothing to give access to: no panel for a file that is not there.
    if (!url.isLocalFile() || !info.exists()) {
        m_env.services.beep->beep();
        return;
    }
    Platform::OpenPanelRequest request;
    request.title = tr("Allow Access to Linked Markdown File");
    request.message = tr("Choose %1 to open this link.").arg(info.fileName());
    request.filterName = tr("Markdown");
    request.allowedExtensions = markdownExtensions;
    request.directory = info.absolutePath();
    request.selectedFile = info.fileName();
    request.readOnly = true;
    const QPointer<MarkdownPreviewWindowController> self(this);
    m_env.services.fileDialogs->chooseToOpen(from, request, [self](QList<QUrl> urls) {
        if (self && !urls.isEmpty())
            self->open(urls.constFirst(), true);
    });
}

DocumentWindow *MarkdownPreviewWindowController::newDocument() {
    DocumentWindow *window = makeWindow();
    window->setDocumentTitle(tr("New Document"));
    // The window is the timer's context, so deleting it cancels the change of title. The contains
    // check covers a window that has closed but still waits for its deferred deletion.
    QTimer::singleShot(untitledDelayMs, window, [this, window] {
        if (m_windows.contains(window))
            window->setDocumentTitle(tr("Untitled"));
    });
    window->model()->setText(QString());
    window->model()->setURL(std::nullopt);
    window->reader()->setMode(ReaderMode::split);
    present(window, true);
    return window;
}

std::optional<QUrl> MarkdownPreviewWindowController::scratchpadURL() const {
    if (m_env.dataFolder.isEmpty())
        return std::nullopt;
    const QString folder = QDir(m_env.dataFolder).filePath(QStringLiteral("Corvane"));
    // A folder that cannot be made is reported by the first save.
    QDir().mkpath(folder);
    return QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("Scratchpad.md")));
}

DocumentWindow *MarkdownPreviewWindowController::openScratchpad() {
    // A closed scratchpad window lingers until its deferred deletion, so a non-null pointer is not
    // enough: one that is not visible is passed over and a new window is made.
    if (m_scratchpadWindow && m_scratchpadWindow->isVisible()) {
        Platform::WindowActivation::bringForward(m_scratchpadWindow);
        return m_scratchpadWindow;
    }
    const std::optional<QUrl> url = scratchpadURL();
    if (!url) {
        m_env.services.beep->beep();
        return nullptr;
    }
    // When the file is absent, loaded keeps its default value and still goes to setLoaded with the
    // URL, so the window is tied to the scratchpad's path from the start.
    DocumentModel::Loaded loaded;
    try {
        loaded = DocumentModel::read(url->toLocalFile());
    } catch (const Platform::FileReadError &error) {
        // Not written yet: the scratchpad starts empty. A file that is there but cannot be read
        // is never bound to a window, whose first save would replace it.
        if (error.kind() != Platform::FileReadError::Kind::notFound) {
            showOpenError(error, *url);
            return nullptr;
        }
    }
    DocumentWindow *window = makeWindow();
    window->setDocumentTitle(tr("Scratchpad"));
    window->model()->setLoaded(loaded, *url);
    // The scratchpad's file is ours, not a document the user chose: its window represents none.
    window->setWindowFilePath(QString());
    m_scratchpadWindow = window;
    window->reader()->setMode(ReaderMode::split);
    present(window, true);
    return window;
}

void MarkdownPreviewWindowController::handlePreviewLink(DocumentWindow *window, const QString &href) {
    PreviewWebViewController *preview = window->reader()->split()->previewVC();
    const QVariant setting = m_env.defaults ? m_env.defaults->objectForKey(openLinksExternallyKey) : QVariant();
    // An unset key counts as true. Asking for the object first tells that case apart from a stored
    // false.
    const bool openExternally = setting.isValid() ? m_env.defaults->boolForKey(openLinksExternallyKey) : true;
    const DocumentLinkPolicy::Decision decision = DocumentLinkPolicy::decideLinkActivation(
        preview->page()->loader()->mapping().classify(href), preview->baseURL, openExternally);
    using Action = DocumentLinkPolicy::Decision::Action;
    switch (decision.action) {
    case Action::openLinkedDocument: {
        // Not from inside the engine's report: the new window starts a page of its own.
        const QPointer<DocumentWindow> from(window);
        QTimer::singleShot(0, this, [this, from, file = decision.url] { openLinkedDocument(file, from); });
        break;
    }
    case Action::beep:
        m_env.services.beep->beep();
        break;
    case Action::openExternal:
        m_env.externalOpener->open(decision.url);
        break;
    case Action::allow:
    case Action::nothing:
        break;
    }
}

void MarkdownPreviewWindowController::confirmCloseAll(std::function<void(bool)> completion) {
    QList<QPointer<DocumentWindow>> remaining;
    for (DocumentWindow *window : m_windows)
        remaining.append(window);
    confirmNext(std::move(remaining), std::make_shared<QHash<DocumentWindow *, quint64>>(), std::move(completion));
}

// Asks one window per call and calls itself from the answer, until the queue is empty and a fresh
// look at m_windows finds none undecided. discarded maps a window to its edit count when its edits
// were given up: one discarded at count 7 and edited to 8 while another asks no longer matches,
// and is asked again. A window without an entry reads as the largest quint64, which no real count
// reaches.
void MarkdownPreviewWindowController::confirmNext(QList<QPointer<DocumentWindow>> remaining,
                                                  std::shared_ptr<QHash<DocumentWindow *, quint64>> discarded,
                                                  std::function<void(bool)> completion) {
    // A window may close when it has no unsaved edits, or none since its edits were discarded.
    const auto decided = [discarded](DocumentWindow *window) {
        return !window->hasUnsavedEdits() || discarded->value(window, ~quint64(0)) == window->model()->editCount();
    };
    while (!remaining.isEmpty() && (!remaining.constFirst() || decided(remaining.constFirst())))
        remaining.removeFirst();
    if (remaining.isEmpty()) {
        // While one window asked, another may have been edited or opened: every window is
        // looked at again, and the quit goes on only when each one is decided now.
        for (DocumentWindow *window : std::as_const(m_windows)) {
            if (!decided(window))
                remaining.append(window);
        }
        if (remaining.isEmpty()) {
            if (completion)
                completion(true);
            return;
        }
    }
    DocumentWindow *window = remaining.takeFirst();
    window->show();
    window->raise();
    window->activateWindow();
    const QPointer<MarkdownPreviewWindowController> self(this);
    const QPointer<DocumentWindow> asked(window);
    window->confirmClose([self, asked, remaining, discarded, completion](bool mayClose) {
        // Cancel stops the whole quit; nothing decided so far is kept.
        if (!self || !mayClose) {
            if (completion)
                completion(false);
            return;
        }
        // Edits still unsaved after a yes were discarded rather than saved, so the count at this
        // moment is what later edits are measured against. After a save there is nothing to
        // record.
        if (asked && asked->hasUnsavedEdits())
            discarded->insert(asked, asked->model()->editCount());
        self->confirmNext(remaining, discarded, completion);
    });
}

void MarkdownPreviewWindowController::closeAll() {
    // Closing can emit closed, whose handler removes the window from m_windows, so the loop runs
    // over a copy.
    const QList<DocumentWindow *> windows = m_windows;
    for (DocumentWindow *window : windows)
        window->closeConfirmed();
}
