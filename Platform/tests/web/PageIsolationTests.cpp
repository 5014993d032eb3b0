/*
 * Runs scripts inside real web engine pages and checks that nothing gets out of them: no UDP
 * datagram from WebRTC and no storage folder on disk. Both tests walk the same table of page
 * kinds, make a page, load a script through the loader found among the page's children, and then
 * poll window globals until the asynchronous work has settled. The checks come after that point,
 * because an earlier look would pass merely since nothing had happened yet.
 */
#include "pdf/PdfOffscreenView.h"
#include "pdf/PdfRenderPage.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"
#include "web/PageProfile.h"

#include "WebTestSupport.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QStandardPaths>
#include <QUdpSocket>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <functional>
#include <memory>

using namespace TestSupport;

namespace {

// A page of the test's own (no policy, so its script runs) in each kind of page the product
// makes: a preview page on the shared profile, and a PDF render's page on its own profile.
struct PageKind {
    const char *name;
    // Hands the page back through the raw pointer and returns the object that keeps it alive, so
    // the pointer may be used only while the result is held.
    std::function<std::shared_ptr<QObject>(QWebEnginePage **page)> make;
};

const std::vector<PageKind> &pageKinds() {
    static const std::vector<PageKind> kinds = {
        {"preview",
         [](QWebEnginePage **page) {
             auto view = std::make_shared<QWebEngineView>();
             auto *hardened = new Platform::HardenedPage(nullptr, view.get());
             view->setPage(hardened);
             *page = hardened;
             // The cast shares the control block, so the view is still destroyed as its real type
             // although both factories return a plain QObject.
             return std::static_pointer_cast<QObject>(view);
         }},
        {"pdf",
         [](QWebEnginePage **page) {
             auto view = std::make_shared<Platform::PdfOffscreenView>(QSize(595, 842));
             *page = view->page();
             return std::static_pointer_cast<QObject>(view);
         }},
    };
    return kinds;
}

// False means the page has no loader or the load did not finish in time. True means only that it
// finished, since the signal's success flag is ignored.
bool loadScriptPage(QWebEnginePage *page, const QString &script) {
    auto *loader = page->findChild<Platform::PageLoader *>();
    if (!loader)
        return false;
    bool finished = false;
    // Being the receiver, this local cuts the connection when the function returns. Without it a
    // later load would write to a dead `finished`.
    QObject context;
    QObject::connect(loader, &Platform::PageLoader::pageLoadFinished, &context, [&](bool) { finished = true; });
    loader->load(QStringLiteral("<!DOCTYPE html><html><body><p>x</p><script>%1</script></body></html>").arg(script),
                 std::nullopt);
    return waitUntil([&] { return finished; });
}

class PageIsolationTest : public testing::Test {
protected:
    // Where the engine would put an off-the-record profile's storage of this process.
    static QString defaultEngineFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/QtWebEngine");
    }
    // Clears what an earlier run left, so a folder found later was made during this test.
    void SetUp() override { QDir(defaultEngineFolder()).removeRecursively(); }
};

TEST_F(PageIsolationTest, WebRtcSendsNothingOverUdp) {
    QUdpSocket socket;
    // Port 0 lets the system pick a free port, which goes into the STUN URL below. The socket
    // counts what arrives and never answers.
    ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    int datagrams = 0;
    QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [&] {
        // One readyRead can stand for several datagrams, so the queue is drained and each one is
        // counted.
        while (socket.hasPendingDatagrams()) {
            socket.receiveDatagram();
            ++datagrams;
        }
    });
    for (const PageKind &kind : pageKinds()) {
        SCOPED_TRACE(kind.name);
        QWebEnginePage *page = nullptr;
        const auto owner = kind.make(&page);
        // Gathering ends at once when UDP is off; with UDP it waits for the STUN server's answer.
        ASSERT_TRUE(loadScriptPage(page, QStringLiteral(
            "window.__gathered = false; window.__candidates = [];"
            "var pc = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:%1'}]});"
            "pc.createDataChannel('d');"
            "pc.onicecandidate = function (e) { if (e.candidate) window.__candidates.push(e.candidate.candidate); };"
            "pc.onicegatheringstatechange = function () {"
            "  if (pc.iceGatheringState === 'complete') window.__gathered = true; };"
            "pc.createOffer().then(function (offer) { return pc.setLocalDescription(offer); });")
                                           .arg(socket.localPort())));
        // Stops at whichever comes first, a datagram or the end of gathering, so a leak shows up
        // without waiting for the time limit. The next two checks tell the outcomes apart.
        EXPECT_TRUE(waitUntil([&] { return datagrams > 0 || runScript(page, "window.__gathered").toBool(); }));
        EXPECT_EQ(datagrams, 0);
        EXPECT_TRUE(runScript(page, "window.__gathered").toBool());
        // A candidate line carries its transport as a separate word, so the pattern needs the
        // spaces around it. TCP candidates are allowed.
        EXPECT_EQ(runScript(page, "JSON.stringify(window.__candidates.filter(function (c) {"
                                  " return / udp /i.test(c); }))")
                      .toString(),
                  QStringLiteral("[]"));
    }
}

TEST_F(PageIsolationTest, StorageStaysInMemory) {
    for (const PageKind &kind : pageKinds()) {
        SCOPED_TRACE(kind.name);
        QWebEnginePage *page = nullptr;
        const auto owner = kind.make(&page);
        // Every quota-managed store, each settled (kept in memory or refused) before the check.
        ASSERT_TRUE(loadScriptPage(page, QStringLiteral(
            "window.__settled = 0;"
            "function done() { window.__settled += 1; }"
            "try { localStorage.setItem('k', 'v'); } catch (e) {} done();"
            "try { var r = indexedDB.open('db'); r.onsuccess = r.onerror = done; } catch (e) { done(); }"
            "try { caches.open('c').then(done, done); } catch (e) { done(); }"
            "try { webkitRequestFileSystem(TEMPORARY, 1024, done, done); } catch (e) { done(); }"
            "try { navigator.storage.estimate().then(done, done); } catch (e) { done(); }")));
        // Five stores report once each, through success, error or a caught exception, which makes
        // the total exactly 5.
        EXPECT_TRUE(waitForScript(page, "window.__settled === 5"));
        EXPECT_EQ(page->profile()->persistentStoragePath(), Platform::PageProfile::unwritableStoragePath());
        EXPECT_FALSE(QFileInfo::exists(defaultEngineFolder()));
    }
}

} // namespace
