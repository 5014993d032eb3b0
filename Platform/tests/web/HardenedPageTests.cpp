#include "web/HardenedPage.h"
#include "web/LinkCaptureBridge.h"
#include "web/PageLoader.h"

#include "HTMLTemplate.h"
#include "RenderCustomization.h"
#include "WebTestSupport.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QWebEngineView>

using namespace TestSupport;

namespace {

// Catches URLs that Qt would hand to the desktop.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so handle has to stay a slot that takes a QUrl. The scheme
    // list here and the one in the destructor must match.
    DesktopCatcher() {
        for (const char *scheme : {"corvane-wikilink", "mailto", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "handle");
    }
    // Handlers are registered per scheme for the whole process, so they are released here before
    // the object behind them goes away.
    ~DesktopCatcher() override {
        for (const char *scheme : {"corvane-wikilink", "mailto", "https", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
public slots:
    void handle(const QUrl &url) { urls.append(url); }
};

class HardenedPageTest : public testing::Test {
protected:
    HardenedPageTest() {
        m_view.setPage(m_page);
        m_view.resize(600, 400);
        m_view.show();
    }
    void load(const QString &body, const QString &title = "Start") {
        QSignalSpy finished(m_page->loader(), &Platform::PageLoader::pageLoadFinished);
        m_page->loader()->load(HTMLTemplate::build(body, title, RenderCustomization::none()), m_dir.path());
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        ASSERT_TRUE(finished.first().first().toBool());
    }
    QVariant js(const QString &script) { return runScript(m_page, script); }
    void click(const QString &id) { js(QString("document.getElementById('%1').click()").arg(id)); }
    // A navigation the page starts after everything the test did: the engine asks about
    // navigations in the order the page starts them, so once this one is refused, any the test's
    // actions started have been decided too.
    void navigateAndWaitForTheRefusal() {
        const int before = m_page->refusedNavigations();
        js("location.href = 'marker.html'");
        ASSERT_TRUE(waitUntil([&] { return m_page->refusedNavigations() > before; }));
    }

    ScratchDir m_dir;
    QWebEngineView m_view;
    // Declared after m_view because the initialiser passes that member's address; the fixture
    // never deletes the page itself.
    Platform::HardenedPage *m_page = new Platform::HardenedPage(nullptr, &m_view);
    DesktopCatcher m_desktop;
};

TEST_F(HardenedPageTest, ReportsStoppedLinkActivationsWithTheirHref) {
    load("<a id=w href=\"corvane-wikilink://My%20Note\">w</a><a id=m href=\"mailto:a@example.org\">m</a>"
         "<a id=f href=\"other.md#intro\">f</a><a id=b target=_blank href=\"https://example.org/\">b</a>");
    QSignalSpy activated(m_page, &Platform::HardenedPage::linkActivated);
    QSignalSpy windows(m_page, &QWebEnginePage::newWindowRequested);
    const QUrl start = m_page->url();
    const int refusedBefore = m_page->refusedNavigations();
    for (const char *id : {"w", "m", "f", "b"})
        click(id);
    ASSERT_TRUE(waitUntil([&] { return activated.count() == 4; }));
    navigateAndWaitForTheRefusal();
    // The clicks themselves never reached the engine as navigations: only the marker was refused.
    EXPECT_EQ(m_page->refusedNavigations(), refusedBefore + 1);
    QStringList hrefs;
    for (const auto &args : activated)
        hrefs << args.first().toString();
    EXPECT_EQ(hrefs, QStringList({"corvane-wikilink://My%20Note", "mailto:a@example.org",
                                  m_page->loader()->pageUrl().resolved(QUrl("other.md#intro")).toString(),
                                  "https://example.org/"}));
    EXPECT_EQ(m_page->url(), start);
    EXPECT_EQ(js("document.title").toString(), "Start");
    EXPECT_EQ(windows.count(), 0);
    EXPECT_TRUE(m_desktop.urls.isEmpty());
}

TEST_F(HardenedPageTest, SamePageAnchorsScrollWithoutAReport) {
    // The 5000 px block in a view 400 px high puts the heading far beyond the 1000 px the test
    // asks for, so only a real jump to the anchor can meet the condition.
    load("<a id=j href=\"#far\">j</a><div style=\"height:5000px\"></div><h2 id=far>Far</h2>");
    QSignalSpy activated(m_page, &Platform::HardenedPage::linkActivated);
    click("j");
    EXPECT_TRUE(waitForScript(m_page, "window.scrollY > 1000", std::chrono::seconds(5)));
    EXPECT_EQ(activated.count(), 0);
}

TEST_F(HardenedPageTest, TheBackstopCancelsEveryOtherNavigation) {
    m_dir.write("evil.html", "<title>Evil</title>");
    for (const QString &target : {QString("evil.html"), QUrl::fromLocalFile(m_dir.filePath("evil.html")).toString()}) {
        SCOPED_TRACE(target.toStdString());
        const int refusedBefore = m_page->refusedNavigations();
        load(QString("<meta http-equiv=\"refresh\" content=\"0;url=%1\"><p>x</p>").arg(target));
        // Refused, or (when the backstop fails) gone to the other page: either ends the wait.
        EXPECT_TRUE(waitUntil([&] {
            return m_page->refusedNavigations() > refusedBefore ||
                   m_page->url().adjusted(QUrl::RemoveFragment) != m_page->loader()->pageUrl();
        }));
        EXPECT_EQ(js("document.title").toString(), "Start");
    }
    EXPECT_EQ(m_page->url().adjusted(QUrl::RemoveFragment), m_page->loader()->pageUrl());
    EXPECT_TRUE(m_desktop.urls.isEmpty());
}

// The page's own attempts to load itself again (the scripted ones on a page of the test's, with
// no policy): each is refused, and the page stays the one load the loader started.
TEST_F(HardenedPageTest, APageNeverNavigatesItself) {
    const std::pair<const char *, QString> cases[] = {
        {"refresh", HTMLTemplate::build("<meta http-equiv=\"refresh\" content=\"0\"><p>x</p>", "Start",
                                        RenderCustomization::none())},
        {"reload", "<p>x</p><script>setTimeout(function () { location.reload(); }, 0);</script>"},
        {"location", "<p>x</p><script>setTimeout(function () { location.href = location.href; }, 0);</script>"},
        // Refused while the page is still loading: the engine then ends the load as stopped.
        {"location while loading", "<p>x</p><script>location.href = location.href;</script>"},
        {"form", "<form method=post><input name=q value=1></form>"
                 "<script>setTimeout(function () { document.forms[0].submit(); }, 0);</script>"},
    };
    for (const auto &[name, html] : cases) {
        SCOPED_TRACE(name);
        QSignalSpy finished(m_page->loader(), &Platform::PageLoader::pageLoadFinished);
        // The counter keeps running over the cases, so each one compares with its own starting
        // value. It is read before the load because a refusal can come while the page is still
        // loading.
        const int refusedBefore = m_page->refusedNavigations();
        m_page->loader()->load(html, m_dir.path());
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        EXPECT_TRUE(finished.first().first().toBool());
        // Marks this window object. A reload would bring a new window without the mark, which
        // tells the first document from an identical second one where title and URL could not.
        js("window.__firstLoad = true");
        EXPECT_TRUE(waitUntil([&] { return m_page->refusedNavigations() > refusedBefore; }));
        EXPECT_EQ(js("window.__firstLoad === true").toBool(), true);
        // A second finish signal would mean that another load had run.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(m_page->url().adjusted(QUrl::RemoveFragment), m_page->loader()->pageUrl());
    }
}

TEST_F(HardenedPageTest, ConsoleMessagesOfThePageAreNotReports) {
    load("<a id=real href=\"corvane-wikilink://real\">real</a>");
    QSignalSpy activated(m_page, &Platform::HardenedPage::linkActivated);
    js("console.log('{\"href\":\"corvane-wikilink://x\"}')");
    // Console messages arrive in order: once the real click's report is in, the page's own
    // message has been seen too.
    click("real");
    ASSERT_TRUE(waitUntil([&] { return activated.count() > 0; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toString(), "corvane-wikilink://real");
    EXPECT_FALSE(Platform::LinkCaptureBridge::clickedHref("{\"href\":\"x\"}", "userscript:corvane-link-capture"));
}

} // namespace

#include "HardenedPageTests.moc"
