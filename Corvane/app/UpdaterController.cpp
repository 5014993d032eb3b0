/*
 * Asks one JSON feed whether a newer version exists and reports the outcome in an alert.
 * checkForUpdates() starts the request, finish() judges its end, and the result leaves through
 * showError() or present(), which both clear the checking flag, present the alert and then emit
 * checkFinished(). The body buffer and the two abort flags belong to the running check, so they
 * rely on canCheckForUpdates() refusing a second one meanwhile. The deadline and the size limit
 * only raise a flag and abort; finish() turns that flag into a message.
 */
#include "app/UpdaterController.h"

#include "desktop/Alerts.h"
#include "desktop/ExternalUrlOpener.h"
#include "foundation/Bundle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace {

// Serves both the feed address and the notes text. An upper-case scheme passes, because QUrl
// lowercases it.
std::optional<QUrl> httpsURL(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// The network manager and the timer are children of this object and go with it. A version text
// without a leading number becomes a null version, below every version a feed can offer.
UpdaterController::UpdaterController(std::optional<QString> feedURL, QString currentVersion,
                                     std::shared_ptr<Platform::Alerts> alerts,
                                     std::shared_ptr<Platform::ExternalUrlOpener> opener, QObject *parent)
    : QObject(parent), m_feedURL(std::move(feedURL)), m_currentVersion(QVersionNumber::fromString(currentVersion)),
      m_alerts(std::move(alerts)), m_opener(std::move(opener)), m_network(new QNetworkAccessManager(this)),
      m_deadline(new QTimer(this)) {
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        // Raised before abort(), which makes the reply emit finished(): finish() chooses its
        // message by this flag.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
}

UpdaterController::~UpdaterController() = default;

std::optional<QString> UpdaterController::feedURLString() {
    const QVariant value = Platform::Bundle::main().infoValue(QStringLiteral("CorvaneUpdateFeedURL"));
    // An entry that is not text leaves the feed unset. Text of any content is passed on and judged
    // only when a check runs.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString UpdaterController::bundleVersion() {
    return Platform::Bundle::main().infoValue(QStringLiteral("CFBundleShortVersionString")).toString();
}

bool UpdaterController::canCheckForUpdates() const { return m_feedURL.has_value() && !m_checking; }

void UpdaterController::setExtraCaCertificatesForTesting(QList<QSslCertificate> certificates) {
    m_extraCertificates = std::move(certificates);
}

void UpdaterController::setChecking(bool checking) {
    if (m_checking == checking)
        return;
    // Stored before the signal, so a slot that calls canCheckForUpdates() sees the new state.
    m_checking = checking;
    emit canCheckChanged(canCheckForUpdates());
}

void UpdaterController::checkForUpdates(QWidget *parent) {
    if (!canCheckForUpdates())
        return;
    // Held in a QPointer: the widget may be destroyed while the request runs, and the alert then
    // becomes application-modal.
    m_parent = parent;
    // Raised ahead of the first failure path, since showError() lowers it again and the signal
    // fires only on a change.
    setChecking(true);
    // A plain-HTTP feed could be answered by anyone on the way, sending users to a fake page.
    const std::optional<QUrl> url = httpsURL(*m_feedURL);
    if (!url) {
        showError(tr("The update feed must be an HTTPS address: %1").arg(*m_feedURL));
        return;
    }
    QNetworkRequest request(*url);
    // Redirects may not step down from HTTPS to HTTP, so the check made on the first address holds
    // along the whole chain.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    if (!m_extraCertificates.isEmpty()) {
        // Starts from the default configuration so that the extra certificates add to the system's
        // instead of replacing them.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_extraCertificates);
        request.setSslConfiguration(ssl);
    }
    m_body.clear();
    m_tooLarge = false;
    m_timedOut = false;
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    m_deadline->start(m_deadlineMs);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_body += reply->readAll();
        // Counts the total so far, not the chunk: 1,048,576 bytes still pass, one more aborts.
        if (m_body.size() > kMaxFeedBytes) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void UpdaterController::finish(QNetworkReply *reply) {
    // Deferred, because this runs inside the reply's own finished() signal.
    reply->deleteLater();
    // Otherwise the timer of this check could fire into the next one and abort its reply.
    m_deadline->stop();
    // Both flags are tested before reply->error(): an aborted reply also carries an error, whose
    // text would only say that the operation was cancelled.
    if (m_timedOut) {
        showError(tr("The update server did not answer in time."));
        return;
    }
    if (m_tooLarge) {
        showError(tr("The update feed is larger than 1 MiB."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        showError(reply->errorString());
        return;
    }
    m_body += reply->readAll();
    QJsonParseError parseError{};
    const QJsonDocument feed = QJsonDocument::fromJson(m_body, &parseError);
    const QJsonValue version = feed.object().value(QStringLiteral("version"));
    const QVersionNumber offered = QVersionNumber::fromString(version.toString());
    // The lookups above also run on a malformed feed, where they yield an empty object, an
    // undefined value and a null version. This one test catches them all, as well as a version
    // such as "beta" that has no leading number.
    if (parseError.error != QJsonParseError::NoError || !feed.isObject() || !version.isString() || offered.isNull()) {
        showError(tr("The update feed could not be read."));
        return;
    }
    // Compares number by number, not as text: 1.10.0 against 1.9.2 is decided by 10 > 9 and counts
    // as newer. An equal or older offer is "up to date".
    if (QVersionNumber::compare(offered, m_currentVersion) <= 0) {
        present(tr("You’re up to date."), QString(), std::nullopt);
        return;
    }
    const QJsonValue notes = feed.object().value(QStringLiteral("notes"));
    present(tr("Corvane %1 is available.").arg(offered.toString()), notes.isString() ? notes.toString() : QString(),
            notes.isString() ? std::optional<QString>(notes.toString()) : std::nullopt);
}

void UpdaterController::showError(const QString &reason) {
    Platform::AlertRequest request;
    request.messageText = tr("Unable to check for updates");
    request.informativeText = reason;
    request.style = Platform::AlertRequest::Style::warning;
    request.modality = m_parent ? Platform::AlertRequest::Modality::sheet : Platform::AlertRequest::Modality::application;
    // Ends the check before the alert is handed over, so canCheckForUpdates() is already true for
    // whatever reacts to the alert.
    setChecking(false);
    m_alerts->present(m_parent, request, nullptr);
    emit checkFinished();
}

void UpdaterController::present(const QString &message, const QString &informative,
                                const std::optional<QString> &notes) {
    Platform::AlertRequest request;
    request.messageText = message;
    request.informativeText = informative;
    request.style = Platform::AlertRequest::Style::informational;
    request.modality = m_parent ? Platform::AlertRequest::Modality::sheet : Platform::AlertRequest::Modality::application;
    request.selectableInformativeText = notes.has_value();
    // The notes open only on the user's click, and only over HTTPS.
    const std::optional<QUrl> notesURL = notes ? httpsURL(*notes) : std::nullopt;
    // The button order matters: the callback below knows Release Notes by index 0. Notes that are
    // ordinary prose are not an HTTPS address, so they appear as text without this button.
    if (notesURL)
        request.buttons = {{tr("Release Notes"), Platform::AlertButton::Role::accept},
                           {tr("OK"), Platform::AlertButton::Role::reject}};
    setChecking(false);
    // The callback holds the opener weakly and does not capture this, so a pending alert neither
    // prolongs the opener's life nor depends on the controller's.
    std::weak_ptr<Platform::ExternalUrlOpener> opener = m_opener;
    m_alerts->present(m_parent, request, [opener, notesURL](Platform::AlertResponse response) {
        // notesURL is tested too, because without it index 0 does not stand for Release Notes.
        if (notesURL && response.button == 0) {
            if (auto open = opener.lock())
                open->open(*notesURL);
        }
    });
    emit checkFinished();
}
