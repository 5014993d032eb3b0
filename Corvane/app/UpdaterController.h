#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QVersionNumber>
#include <QWidget>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Platform {
class Alerts;
class ExternalUrlOpener;
} // namespace Platform

// Tells the user whether a newer version exists, when the user asks: one HTTPS request for the
// feed named in the application's property list (JSON {"version", "build", "notes"}), the
// answer through the alerts. Nothing is downloaded or run: the distribution's packages update.
// A feed that is not HTTPS, or whose certificate does not verify, is refused with its error.
class UpdaterController : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxFeedBytes = 1024 * 1024;
    static constexpr int kTransferTimeoutMs = 15000;
    // The whole exchange (connection, headers, body) ends by then: a feed sending a byte now and
    // then is never idle long enough for the transfer timeout.
    static constexpr int kExchangeDeadlineMs = 15000;

    UpdaterController(std::optional<QString> feedURL, QString currentVersion, std::shared_ptr<Platform::Alerts> alerts,
                      std::shared_ptr<Platform::ExternalUrlOpener> opener, QObject *parent = nullptr);
    ~UpdaterController() override;

    // The feed address ("CorvaneUpdateFeedURL", when it is text) and the version
    // ("CFBundleShortVersionString") of the application's property list.
    static std::optional<QString> feedURLString();
    static QString bundleVersion();

    // A check may start now: there is a feed address and no check is running.
    bool canCheckForUpdates() const;
    // Starts a check; the result is shown as an alert over the parent's window (or the
    // application's). Does nothing while a check runs.
    void checkForUpdates(QWidget *parent = nullptr);

    // Test seam: certificates to trust besides the system's (a test server's own).
    void setExtraCaCertificatesForTesting(QList<QSslCertificate> certificates);
    // Test seam: a shorter deadline for the whole exchange.
    void setExchangeDeadlineForTesting(int milliseconds) { m_deadlineMs = milliseconds; }

signals:
    void canCheckChanged(bool canCheck);
    // A check ended and its alert was presented.
    void checkFinished();

private:
    void finish(QNetworkReply *reply);
    void showError(const QString &reason);
    void setChecking(bool checking);
    void present(const QString &message, const QString &informative, const std::optional<QString> &notes);

    std::optional<QString> m_feedURL;
    QVersionNumber m_currentVersion;
    std::shared_ptr<Platform::Alerts> m_alerts;
    std::shared_ptr<Platform::ExternalUrlOpener> m_opener;
    QNetworkAccessManager *m_network;
    QList<QSslCertificate> m_extraCertificates;
    QPointer<QWidget> m_parent;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline;
    int m_deadlineMs = kExchangeDeadlineMs;
    QByteArray m_body;
    bool m_checking = false;
    bool m_tooLarge = false;
    bool m_timedOut = false;
};
