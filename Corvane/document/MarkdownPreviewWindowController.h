#pragma once

#include "desktop/ExternalUrlOpener.h"
#include "desktop/LogoutInhibitor.h"
#include "document/DocumentServices.h"
#include "document/DocumentWindow.h"
#include "foundation/Bookmark.h"
#include "foundation/MarkdownFileExtensions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CorvaneError;
class RecentMarkdownStore;

namespace Platform {
class UserDefaults;
}

// Makes every document window, keeps it while it is open and forgets it when it closes. Ways
// in: a Markdown file by URL, the open panel, a new document, the scratchpad, and files linked
// from a preview. The windows are plain main windows whose content is the reader.
class MarkdownPreviewWindowController : public QObject {
    Q_OBJECT
public:
    struct Environment {
        DocumentServices services;
        RecentMarkdownStore *recents = nullptr;
        Platform::UserDefaults *defaults = nullptr;
        std::shared_ptr<Platform::Bookmark> bookmarks;
        std::shared_ptr<Platform::ExternalUrlOpener> externalOpener;
        // Held while any window has unsaved edits; none when absent.
        std::shared_ptr<Platform::LogoutInhibitor> logoutInhibitor;
        // The user's data folder (~/.local/share); empty when there is none.
        QString dataFolder;
        // The one wiring of the document windows: the standard desktop services, the shared
        // recent store, the standard defaults.
        static Environment standard();
    };

    static inline const QStringList &markdownExtensions = Platform::MarkdownFileExtensions::all();
    static inline const QString openLinksExternallyKey = QStringLiteral("OpenPreviewLinksExternally");
    static constexpr int defaultWidth = 1280;
    static constexpr int defaultHeight = 800;
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 480;
    static constexpr int untitledDelayMs = 450;

    explicit MarkdownPreviewWindowController(Environment environment, QObject *parent = nullptr);
    ~MarkdownPreviewWindowController() override;

    // The one controller of the process, over the standard environment; made on first use.
    static MarkdownPreviewWindowController &shared();

    // The lower-cased extension of the path is one of markdownExtensions.
    static bool hasMarkdownExtension(const QString &path);

    // Services handed to every window made from now on (the program adds the PDF preview).
    DocumentServices &services() { return m_env.services; }
    // Called with every new window before it is shown: the application attaches its menu bar.
    std::function<void(DocumentWindow *window)> attachMenuBar;

    const QList<DocumentWindow *> &windows() const { return m_windows; }
    DocumentWindow *scratchpadWindow() const { return m_scratchpadWindow; }

    // A file that could not be opened: the address it was asked by, and its path and why as the
    // alert names them.
    struct OpenFailure {
        QUrl url;
        QString path;
        QString reason;
    };

    // Reads the file and opens it in a new window; false (and no window) when it cannot be read,
    // after dropping it from the recent documents and showing the alert when showErrors is true.
    bool open(const QUrl &url, bool showErrors);
    // Like open(url, false), but the failure is handed back, so a hand-over of many files tells
    // them all with showOpenErrors.
    std::optional<OpenFailure> openReportingFailure(const QUrl &url);
    // The "Open Markdown File" panel, in the folder of the document of the window it was asked
    // from, else the last folder a document was opened from, else home; a chosen file that
    // opens closes the window to replace (which asks about unsaved edits).
    void openDocument(QWidget *replacing = nullptr, QWidget *from = nullptr);
    QString openPanelFolder(QWidget *from) const;
    // Opens the file quietly, or asks the user for it with a panel on the given window.
    void openLinkedDocument(const QUrl &url, QWidget *from);
    DocumentWindow *newDocument();
    // Brings the scratchpad window forward or opens the scratchpad file.
    DocumentWindow *openScratchpad();

    // "<data folder>/Corvane/Scratchpad.md", its folder made; absent without a data folder.
    std::optional<QUrl> scratchpadURL() const;
    // "Unable to Open Markdown File", naming the path and why.
    void showOpenError(const CorvaneError &error, const QUrl &url);
    // Drops them from the recent documents and shows one "Unable to Open Markdown File" for all:
    // the first few paths with their reasons, and how many more.
    void showOpenErrors(const QList<OpenFailure> &failures);
    static constexpr int shownOpenFailures = 5;
    static QString openErrorReason(const CorvaneError &error, const QString &path);
    void positionWindow(QWidget *window) const;
    // The frame of a new window on a screen with this available geometry.
    static QRect fittedFrame(const QRect &available);

    // What a click on a link in the window's preview does.
    void handlePreviewLink(DocumentWindow *window, const QString &href);

    // Asks every window with unsaved edits in turn; true when every window may close now (its
    // edits saved, or discarded with none since). Cancel anywhere answers false and keeps no
    // decision. The application quits only on true.
    void confirmCloseAll(std::function<void(bool mayQuit)> completion);
    // Closes every window without asking.
    void closeAll();

signals:
    void windowsChanged();

private:
    DocumentWindow *makeWindow();
    void presentOpenErrors(const QList<OpenFailure> &failures);
    void present(DocumentWindow *window, bool focusEditor);
    void forget(DocumentWindow *window);
    // Holds the logout inhibitor while any window has unsaved edits, naming them.
    void updateLogoutInhibitor();
    void confirmNext(QList<QPointer<DocumentWindow>> remaining,
                     std::shared_ptr<QHash<DocumentWindow *, quint64>> discarded, std::function<void(bool)> completion);

    Environment m_env;
    QList<DocumentWindow *> m_windows;
    QPointer<DocumentWindow> m_scratchpadWindow;
    // Where the last document opened lives; the open panel's start without a key document.
    QString m_lastFolder;
};
