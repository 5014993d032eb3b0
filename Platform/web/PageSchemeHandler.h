#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

class QWebEngineProfile;

namespace Platform {

// Serves the pages of the "corvane-page" scheme on one profile. A view publishes its page under
// its view id (the URL's host); the handler answers only the current generation's page, and for
// other paths only regular image, audio, video and font files inside the document's folder.
// Everything else fails, so Back to an old generation or a raw-HTML reference to another file
// type finds nothing.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    struct Publication {
        std::optional<QString> folder; // absolute, clean; absent for a document without a file
        quint64 generation = 0;
        QByteArray html;               // UTF-8
    };

    // The handler of this profile, installed on first use (owned by the profile).
    static PageSchemeHandler *forProfile(QWebEngineProfile *profile);
    // A view id unique in the process, valid as a URL host.
    static QString newViewId();

    void publish(const QString &viewId, Publication publication);
    void withdraw(const QString &viewId);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    explicit PageSchemeHandler(QObject *parent);
    void serveFile(QWebEngineUrlRequestJob *job, const Publication &publication, const QString &path);

    QHash<QString, Publication> m_pages;
};

} // namespace Platform
