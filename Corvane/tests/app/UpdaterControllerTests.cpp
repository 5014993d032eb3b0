/*
 * Runs update checks against a local HTTPS server and compares the resulting alert with what each
 * feed should lead to. FeedServer makes a self-signed certificate and serves a body the test sets;
 * Checker builds a controller at version 1.4.0 with a fake alert presenter and a fake link opener.
 * A test sets the body, builds the controller, starts a check, waits for checkFinished and then
 * reads the alert or the opened links. The certificate must reach the controller before the check
 * starts, or the handshake fails.
 */
#include "HiddenNames.h"
#include "TestSupport.h"
#include "app/UpdaterController.h"
#include "desktop/Alerts.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeExternalUrlOpener.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

using TestSupport::waitUntil;

namespace {

// An HTTPS server on 127.0.0.1 with a certificate made for this run, answering every request
// with one body.
class FeedServer {
public:
    FeedServer() {
        // The -x509 option makes the certificate self-signed, so it can act as its own authority
        // once handed to the controller. The alternative name holds the IP address because the
        // client compares it with the host in the URL, and -nodes leaves the key unencrypted so it
        // loads without a passphrase.
        const auto made = TestSupport::runTool(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
             QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
             m_dir.filePath(QStringLiteral("cert.pem"))});
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        QFile certFile(m_dir.filePath(QStringLiteral("cert.pem")));
        QFile keyFile(m_dir.filePath(QStringLiteral("key.pem")));
        EXPECT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(certificate);
        ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
        m_server.setSslConfiguration(ssl);
        // QSslServer queues a connection after its handshake has succeeded, so a client that
        // rejects the certificate never adds to the request count.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    const QByteArray response =
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
                    if (dripMs == 0) {
                        socket->write(response);
                        socket->disconnectFromHost();
                        return;
                    }
                    // One byte at a time, never idle long enough for an inactivity timeout.
                    auto *drip = new QTimer(socket);
                    // The timer's lambda holds its own copies and can't change them, so the
                    // position lives behind a shared pointer. The timer is a child of the socket
                    // and ends with it.
                    auto sent = std::make_shared<qsizetype>(0);
                    QObject::connect(drip, &QTimer::timeout, socket, [socket, response, sent] {
                        if (*sent < response.size())
                            socket->write(response.mid((*sent)++, 1));
                    });
                    drip->start(dripMs);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, so url() gives a usable address only once this
        // call has succeeded.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/update.json").arg(m_server.serverPort()); }

    QByteArray body;
    int dripMs = 0;
    int requests = 0;
    QSslCertificate certificate;

private:
    TestSupport::ScratchDir m_dir;
    QSslServer m_server;
    QByteArray m_request;
};

// The controller shares both fakes, so a test can read what it showed or opened. They are declared
// before the updater because members initialise in declaration order and the constructor passes
// them on.
struct Checker {
    std::shared_ptr<Platform::FakeAlerts> alerts = std::make_shared<Platform::FakeAlerts>();
    std::shared_ptr<Platform::FakeExternalUrlOpener> opener = std::make_shared<Platform::FakeExternalUrlOpener>();
    std::unique_ptr<UpdaterController> updater;

    Checker(std::optional<QString> feed, const QList<QSslCertificate> &trusted)
        : updater(std::make_unique<UpdaterController>(std::move(feed), QStringLiteral("1.4.0"), alerts, opener)) {
        updater->setExtraCaCertificatesForTesting(trusted);
    }
    // Runs one check to its alert.
    const Platform::AlertRequest &check() {
        QSignalSpy finished(updater.get(), &UpdaterController::checkFinished);
        updater->checkForUpdates();
        EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
        EXPECT_EQ(alerts->shown().size(), 1);
        static const Platform::AlertRequest none;
        return alerts->shown().isEmpty() ? none : alerts->shown().last().request;
    }
};

// Each row is a feed and the alert it must lead to. Version 1.10.0 has to count as newer than the
// running 1.4.0, 10 against 4 in the second part; compared as text it would come first. Notes
// without HTTPS are still shown as text but get no button.
TEST(UpdaterControllerTest, TheFeedDecidesTheAnswer) {
    FeedServer server;
    struct Case {
        const char *name;
        QByteArray feed;
        const char *message;
        const char *informative; // "*" for any non-empty text
        bool notesButton;
    };
    // The last row goes 10 bytes over the controller's limit. Its spaces wouldn't parse as JSON
    // either, so the message shows that the size is judged first.
    const Case cases[] = {
        {"newer", R"({"version":"1.10.0","build":"1100","notes":"https://example.org/notes/1.10"})",
         "Corvane 1.10.0 is available.", "https://example.org/notes/1.10", true},
        {"newer, notes not over HTTPS", R"({"version":"2","notes":"http://example.org/n"})", "Corvane 2 is available.",
         "http://example.org/n", false},
        {"same", R"({"version":"1.4.0","build":"140"})", "You’re up to date.", "", false},
        {"older", R"({"version":"1.3.9"})", "You’re up to date.", "", false},
        {"not JSON", "<html>hello</html>", "Unable to check for updates", "The update feed could not be read.", false},
        {"no version", R"({"notes":"https://example.org/"})", "Unable to check for updates",
         "The update feed could not be read.", false},
        {"version not text", R"({"version":2})", "Unable to check for updates", "The update feed could not be read.",
         false},
        {"too large", QByteArray(UpdaterController::kMaxFeedBytes + 10, ' '), "Unable to check for updates",
         "The update feed is larger than 1 MiB.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.body = c.feed;
        Checker checker(server.url(), {server.certificate});
        const Platform::AlertRequest &alert = checker.check();
        EXPECT_EQ(alert.messageText, QString::fromUtf8(c.message));
        EXPECT_EQ(alert.informativeText, QString::fromUtf8(c.informative));
        // The first of the two buttons opens the notes and the second opens nothing; without notes
        // to open, the request lists no buttons.
        EXPECT_EQ(alert.buttons.size(), c.notesButton ? 2 : 0);
        EXPECT_TRUE(checker.updater->canCheckForUpdates());
        // Only a click on the notes button opens them.
        checker.alerts->answer(c.notesButton ? 1 : 0);
        EXPECT_TRUE(checker.opener->opened().isEmpty());
    }
}

TEST(UpdaterControllerTest, NotesOpenOnTheUsersClickOnly) {
    FeedServer server;
    server.body = R"({"version":"9.0","notes":"https://example.org/notes/9"})";
    Checker checker(server.url(), {server.certificate});
    checker.check();
    EXPECT_TRUE(checker.opener->opened().isEmpty());
    ASSERT_TRUE(checker.alerts->answer(0));
    EXPECT_EQ(checker.opener->opened(), (QList<QUrl>{QUrl("https://example.org/notes/9")}));
}

TEST(UpdaterControllerTest, CannotCheckAgainWhileACheckRuns) {
    FeedServer server;
    server.body = R"({"version":"1.4.0"})";
    Checker checker(server.url(), {server.certificate});
    // The signal must come exactly twice, false when the check starts and true when it ends. The
    // second call in between adds no signal, no request and no alert.
    QSignalSpy canCheck(checker.updater.get(), &UpdaterController::canCheckChanged);
    QSignalSpy finished(checker.updater.get(), &UpdaterController::checkFinished);
    checker.updater->checkForUpdates();
    EXPECT_FALSE(checker.updater->canCheckForUpdates());
    checker.updater->checkForUpdates(); // ignored while running
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(checker.alerts->shown().size(), 1);
    ASSERT_EQ(canCheck.count(), 2);
    EXPECT_FALSE(canCheck[0][0].toBool());
    EXPECT_TRUE(canCheck[1][0].toBool());
    // Without a feed address there is nothing to ask, so checking is off from the start.
    EXPECT_FALSE(UpdaterController(std::nullopt, "1.0", checker.alerts, checker.opener).canCheckForUpdates());
}

TEST(UpdaterControllerTest, RefusesFeedsThatAreNotVerifiedHttps) {
    FeedServer server;
    server.body = R"({"version":"9.0"})";
    // An untrusted certificate: the request fails in the handshake, nothing is read.
    Checker untrusted(server.url(), {});
    const Platform::AlertRequest &refused = untrusted.check();
    EXPECT_EQ(refused.messageText, "Unable to check for updates");
    EXPECT_TRUE(refused.informativeText.contains("certificate", Qt::CaseInsensitive))
        << refused.informativeText.toStdString();
    EXPECT_EQ(server.requests, 0);

    // Plain HTTP is refused before any connection.
    QTcpServer plain;
    // A real listener stands at the HTTP address, so an attempted connection would show up as
    // pending below.
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    const QString http = QStringLiteral("http://127.0.0.1:%1/update.json").arg(plain.serverPort());
    Checker insecure(http, {});
    const Platform::AlertRequest &alert = insecure.check();
    EXPECT_EQ(alert.messageText, "Unable to check for updates");
    EXPECT_EQ(alert.informativeText, "The update feed must be an HTTPS address: " + http);
    // Gives the listener a turn of the event loop, so that a connection already on its way is
    // noticed before the last expectation.
    QCoreApplication::processEvents();
    EXPECT_FALSE(plain.hasPendingConnections());
}

TEST(UpdaterControllerTest, AFeedThatDripsEndsAtTheDeadline) {
    FeedServer server;
    server.body = R"({"version":"9.0","notes":"https://example.org/notes/9"})";
    // Headers and body come to 145 bytes, so at 200 ms each the response needs about 29 seconds.
    // Every byte counts as activity, so only a limit on the whole exchange can end it, here 1500
    // ms.
    server.dripMs = 200;
    Checker checker(server.url(), {server.certificate});
    checker.updater->setExchangeDeadlineForTesting(1500);
    QElapsedTimer clock;
    clock.start();
    const Platform::AlertRequest &alert = checker.check();
    // The whole response would take half a minute; a coarse timer may fire 5% early.
    EXPECT_GE(clock.elapsed(), 1400);
    // Firing 5% early would mean 1425 ms, still above the lower bound of 1400. The upper bound
    // lies far below 29 seconds, so a fully delivered feed can't pass for a deadline.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(alert.messageText, "Unable to check for updates");
    EXPECT_EQ(alert.informativeText, "The update server did not answer in time.");
    EXPECT_TRUE(checker.updater->canCheckForUpdates());
}

// The feed is another's text: its notes show as written in the real alert, and nothing a note
// describes is loaded.
TEST(UpdaterControllerTest, TheFeedsNotesShowAsWritten) {
    FeedServer server;
    TestSupport::HiddenNames hidden;
    for (const auto &[label, name] : hidden.names()) {
        SCOPED_TRACE(label);
        // Building the feed through QJsonDocument escapes quotes and control characters in the
        // name, so the controller reads back the exact text.
        server.body = QJsonDocument(QJsonObject{{"version", "9.0"}, {"notes", name}}).toJson();
        UpdaterController updater(server.url(), QStringLiteral("1.4.0"), Platform::Alerts::standard(),
                                  std::make_shared<Platform::FakeExternalUrlOpener>());
        updater.setExtraCaCertificatesForTesting({server.certificate});
        QSignalSpy finished(&updater, &UpdaterController::checkFinished);
        updater.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
        // The alert may come up after the signal, so it is polled for. The QPointer turns null
        // when the box is deleted, and waiting for that keeps the next round from picking up the
        // old one.
        QPointer<QMessageBox> alert;
        ASSERT_TRUE(waitUntil([&] {
            alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return alert != nullptr;
        }));
        EXPECT_TRUE(TestSupport::showsAsWritten(alert, name));
        alert->reject();
        ASSERT_TRUE(waitUntil([&] { return !alert; }));
    }
    EXPECT_EQ(hidden.fifoOpens(), 0);
}

TEST(UpdaterControllerTest, TheFeedComesFromTheApplicationsPropertyList) {
    // The controller refuses an address that isn't HTTPS, so a plain one in the property list
    // would make each check fail. The version must match the one the build was given.
    const std::optional<QString> feed = UpdaterController::feedURLString();
    ASSERT_TRUE(feed);
    EXPECT_TRUE(feed->startsWith("https://")) << feed->toStdString();
    EXPECT_EQ(UpdaterController::bundleVersion(), QStringLiteral(CORVANE_PROJECT_VERSION));
}

} // namespace
