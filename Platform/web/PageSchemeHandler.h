#pragma once

#include "foundation/LocalImageRule.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

class QWebEngineProfile;

namespace Platform {

// Serves the pages of the "corvane-page" scheme on one profile. A view publishes its page under
// its view id (the URL's host); the handler answers only the current generation's page, and for
// other paths regular image, audio, video and font files inside the document's folder and,
// outside it, what the local image rule admits (within one page budget). Everything else fails,
// so Back to an old generation or a raw-HTML reference to another file type finds nothing.
// (PageRequestInterceptor keeps each page to its own view's host.)
//
// The engine takes a scheme's reply in 64 KB pieces (its loader's data pipe), and runs a style,
// layout and paint pass for many of them, where a file arrives in a few large ones. So the
// loader puts one script at the top of each page (the page's hold script, `?g=N&hold`), which
// this handler answers, with nothing, only once the engine has read the whole page: until then
// the parser waits, and it then parses a page that is all there.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    struct Publication {
        std::optional<QString> folder; // absolute, clean; absent for a document without a file
        quint64 generation = 0;
        QByteArray html;               // UTF-8
        QList<quint64> scripts;        // the page's scripts served apart (see scriptUrl)
    };

    // The handler of this profile, installed on first use (owned by the profile).
    static PageSchemeHandler *forProfile(QWebEngineProfile *profile);
    // A view id unique in the process, valid as a URL host.
    static QString newViewId();

    struct ScriptLink {
        quint64 id = 0; // what the page's Publication::scripts lists
        QString url;
    };
    // The URL under which this view serves `text`, one of its page's large inline scripts. The
    // same text keeps the same URL from page to page, so the engine keeps its compiled form: an
    // inline script is cached under the page's URL, which is new for every page.
    ScriptLink scriptLink(const QString &viewId, const std::optional<QString> &folder, QStringView text);
    // The URL of this view's empty script, served in place of a library the page does not use.
    QString emptyScriptUrl(const QString &viewId, const std::optional<QString> &folder) const;
    void publish(const QString &viewId, Publication publication);
    // The view's current page may load this script too (a library it was served without and
    // needs now).
    void admitScript(const QString &viewId, quint64 id);
    void withdraw(const QString &viewId);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    struct Hold {
        quint64 generation = 0;
        bool pageRead = false;
        QList<QPointer<QWebEngineUrlRequestJob>> waiting;
    };

    explicit PageSchemeHandler(QObject *parent);
    void serveFile(QWebEngineUrlRequestJob *job, const QString &viewId, const Publication &publication,
                   const QString &path);
    void serveImageOutsideFolder(QWebEngineUrlRequestJob *job, const QString &viewId, const QString &path);
    void servePage(QWebEngineUrlRequestJob *job, const QString &viewId, const Publication &publication);
    void serveHold(QWebEngineUrlRequestJob *job, const QString &viewId, quint64 generation);
    void pageRead(const QString &viewId, quint64 generation);
    static void release(QWebEngineUrlRequestJob *job);

    static QUrl scriptUrl(const QString &viewId, const std::optional<QString> &folder, quint64 id);
    void serveScript(QWebEngineUrlRequestJob *job, const Publication &publication, const QString &query);

    struct Script {
        quint64 id = 0;
        QByteArray utf8;
    };
    QHash<QString, Publication> m_pages;
    QHash<QString, Hold> m_holds;
    // Images from outside a page's folder: the page's budget, each image counted once.
    struct ImagesBeside {
        LocalImageRule::Budget budget;
        QSet<QString> counted; // canonical paths
    };
    QHash<QString, ImagesBeside> m_imagesBeside;
    QHash<QString, Script> m_scripts;          // by text
    QHash<quint64, QString> m_scriptTexts;     // text by id
    quint64 m_nextScript = 1;
};

} // namespace Platform
