/*
 * Loads pages built from the real template through a page loader into a live web engine page, then
 * asks the page itself, by script, what it received. The fixture pairs one page with one loader on
 * the shared profile, and a scratch folder supplies the files. A typical test writes files, calls
 * loadAndWait, and then polls for images or for the ready mark, because a finished load does not
 * mean that page scripts are done. Tests that need a second view make another page and loader on
 * the same profile.
 */
#include "foundation/LocalImageRule.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"
#include "web/PageProfile.h"

#include "HTMLTemplate.h"
#include "RenderCustomization.h"
#include "WebTestSupport.h"

#include <QSignalSpy>
#include <QWebEnginePage>

using namespace TestSupport;
using Platform::PageAppearance;
using Platform::PageLoader;

namespace {

// A 1×1 PNG.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

QString page(const QString &body, const QString &title = "Page") {
    return HTMLTemplate::build(body, title, RenderCustomization::none());
}

class PageLoaderTest : public testing::Test {
protected:
    // m_loader is built from m_page.get(), so m_page has to stay declared before it.
    PageLoaderTest() : m_page(new QWebEnginePage(Platform::PageProfile::shared())), m_loader(new PageLoader(m_page.get())) {}

    // Returns the loader's success flag, and also false when no signal comes in time. The spy is
    // new for each call and made before load, so signals of earlier, completed loads are not
    // counted.
    bool loadAndWait(const QString &html, const std::optional<QString> &folder,
                     std::optional<PageAppearance> appearance = std::nullopt) {
        QSignalSpy finished(m_loader, &PageLoader::pageLoadFinished);
        m_loader->load(html, folder, appearance);
        if (!waitUntil([&] { return finished.count() > 0; }))
            return false;
        return finished.first().first().toBool();
    }
    QVariant js(const QString &script) { return runScript(m_page.get(), script); }
    // `complete` is also true for a broken image, so the width decides: the 1×1 test image gives
    // naturalWidth 1, a failed one 0.
    bool imageLoaded(const QString &id) {
        return waitForScript(m_page.get(), QString("(function(){var i=document.getElementById('%1');"
                                                   "return i.complete && i.naturalWidth > 0;})()").arg(id),
                             std::chrono::seconds(5));
    }
    // Polls for a settled failure, which is not the same as !imageLoaded: an image still loading
    // satisfies neither, and the negation would sit out the full five seconds.
    bool imageFailed(const QString &id) {
        return waitForScript(m_page.get(), QString("(function(){var i=document.getElementById('%1');"
                                                   "return i.complete && i.naturalWidth === 0;})()").arg(id),
                             std::chrono::seconds(5));
    }

    // Declared first and so destroyed last: the files outlive the page that may still be reading
    // them.
    ScratchDir m_dir;
    std::unique_ptr<QWebEnginePage> m_page;
    PageLoader *m_loader;
};

TEST_F(PageLoaderTest, LoadsALargePageUnderItsFolderUrl) {
    // The space and the non-ASCII letter make the folder's URL need percent encoding, which the
    // href checks below rely on.
    const QString folder = m_dir.filePath("My Notes/ü");
    QDir().mkpath(folder);
    // Far over the 2 MB that setHtml accepts; a comment, so the size counts and not the layout.
    const QString filler = QString("<!--%1-->").arg(QString(3 * 1024 * 1024, QChar('x')));
    ASSERT_TRUE(loadAndWait(page("<h1>Big</h1><a id=\"l\" href=\"other note.md\">o</a>" + filler), folder));
    EXPECT_EQ(js("document.title").toString(), "Page");
    EXPECT_EQ(QUrl(js("document.URL").toString()), m_loader->pageUrl());
    // The expected address is the folder's file URL with the scheme replaced and the view id put
    // where a host goes. The encoded path stays as it is, and the space in the note's name becomes
    // %20.
    EXPECT_EQ(js("document.getElementById('l').href").toString(),
              QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).replace("file://", "corvane-page://" + m_loader->viewId()) +
                  "/other%20note.md");
    // The way back: the mapping must turn the page's address into the decoded local file again.
    EXPECT_EQ(m_loader->mapping().classify(js("document.getElementById('l').href").toString()).url,
              QUrl::fromLocalFile(folder + "/other note.md"));
}

// Inside the document's folder its media files; beside it the images the local image rule
// admits; absolute file: sources by the same rule; nothing else.
TEST_F(PageLoaderTest, ServesTheFolderAndImagesByTheRule) {
    const QString folder = m_dir.filePath("doc");
    m_dir.write("doc/pic.png", kPng);
    m_dir.write("doc/sub/deep.png", kPng);
    m_dir.write("doc/not-an-image.txt", kPng); // right bytes, wrong type
    m_dir.write("outside.png", kPng);
    m_dir.write("img/beside.png", kPng);
    m_dir.write("secret.txt", kPng);
    // Opening a named pipe can block until a writer turns up. Both pipes have image names, so the
    // name alone gives no reason to refuse them.
    m_dir.makeFifo("doc/fifo.png");
    m_dir.makeFifo("outside-fifo.png");
    QFile big(m_dir.filePath("big.png"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(kPng);
    // Pads a valid image to one byte over the limit, so its size is the only reason left to refuse
    // it.
    ASSERT_TRUE(big.resize(Platform::LocalImageRule::maxImageBytes + 1));
    big.close();
    // For a link the target decides. escape.png leads out of the folder to an image and loads,
    // while disguised.png has an image name but leads to a .txt file and fails.
    QFile::link(m_dir.filePath("outside.png"), m_dir.filePath("doc/escape.png"));
    QFile::link(m_dir.filePath("secret.txt"), m_dir.filePath("doc/disguised.png"));
    const auto file = [&](const QString &name) { return QUrl::fromLocalFile(m_dir.filePath(name)).toString(); };
    struct Case {
        QString source;
        bool loads;
    };
    // Every file written here starts with the same PNG bytes, so a different result comes from the
    // name, the place, the size or the kind of file, not from the content. The last case names an
    // existing image but puts a host into the file URL, and that alone must make it fail.
    const std::vector<Case> cases{
        {"pic.png", true},
        {"sub/deep.png", true},
        {"not-an-image.txt", false},
        {"../outside.png", true},
        {"../img/beside.png", true},
        {"escape.png", true},
        {"disguised.png", false},
        {"fifo.png", false},
        {"missing.png", false},
        {"../secret.txt", false},
        {"../outside-fifo.png", false},
        {"../big.png", false},
        {file("doc/pic.png"), true},
        {file("img/beside.png"), true},
        {file("secret.txt"), false},
        {file("outside-fifo.png"), false},
        {file("big.png"), false},
        {file("doc/missing.png"), false},
        {"file://elsewhere" + QUrl::fromLocalFile(m_dir.filePath("doc/pic.png")).path(), false},
    };
    QString body;
    // The id carries the index, so i0 is the first case. The source is filled in last, so a
    // percent sequence in a path cannot be taken for a placeholder.
    for (size_t i = 0; i < cases.size(); ++i)
        body += QString("<img id=i%1 src=\"%2\">").arg(i).arg(cases[i].source.toHtmlEscaped());
    ASSERT_TRUE(loadAndWait(page(body), folder));
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString id = QString("i%1").arg(i);
        EXPECT_TRUE(cases[i].loads ? imageLoaded(id) : imageFailed(id)) << cases[i].source.toStdString();
    }
}

// Images beside the folder share one page budget of the rule.
TEST_F(PageLoaderTest, ImagesBesideTheFolderShareOnePageBudget) {
    QString body;
    // Four images of 7,000,000 bytes each: three make 21,000,000 and must fit the budget, the
    // fourth would bring it to 28,000,000 and must be refused.
    for (int i = 0; i < 4; ++i) {
        QFile image(m_dir.filePath(QString("img/%1.png").arg(i)));
        QDir().mkpath(m_dir.filePath("img"));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(kPng);
        ASSERT_TRUE(image.resize(7'000'000));
        // The single arg call fills both %1 places, so the id and the file name always agree.
        body += QString("<img id=i%1 src=\"../img/%1.png\">").arg(i);
    }
    // The same image twice counts once.
    body += "<img id=again src=\"../img/0.png\">";
    QDir().mkpath(m_dir.filePath("doc"));
    ASSERT_TRUE(loadAndWait(page(body), m_dir.filePath("doc")));
    // Which three images win depends on the order of the requests, so the test waits for all of
    // them and then checks the number, not the names.
    ASSERT_TRUE(waitForScript(m_page.get(), "Array.from(document.images).every(function(i){return i.complete;})"));
    // The id filter leaves out "again", which would otherwise raise the count to 4 whenever image
    // 0 is among the loaded ones.
    const int loaded = js("Array.from(document.images).filter(function(i){return i.id[0]==='i' && i.naturalWidth>0;}).length").toInt();
    EXPECT_EQ(loaded, 3);
    // Image 0 may be the refused one, so the two are compared with each other and neither is
    // required to load.
    EXPECT_TRUE(imageLoaded("again") == imageLoaded("i0"));
}

// A page never reaches another view's files, by their page URL or through a link.
TEST_F(PageLoaderTest, AnotherViewsFilesStayBroken) {
    m_dir.write("b/pic.png", kPng);
    std::unique_ptr<QWebEnginePage> other(new QWebEnginePage(Platform::PageProfile::shared()));
    auto *otherLoader = new PageLoader(other.get());
    QSignalSpy otherFinished(otherLoader, &PageLoader::pageLoadFinished);
    otherLoader->load(page("<img id=own src=\"pic.png\">", "B"), m_dir.filePath("b"));
    ASSERT_TRUE(waitUntil([&] { return otherFinished.count() > 0; }));
    // The image has to load for its own view first. Otherwise the failure below could come from a
    // bad file and would prove nothing about the separation.
    ASSERT_TRUE(waitForScript(other.get(), "(function(){var i=document.getElementById('own');"
                                           "return i.complete && i.naturalWidth > 0;})()"));
    // The src property gives the resolved absolute address, which carries the other view's id as
    // its host.
    const QString foreign = runScript(other.get(), "document.getElementById('own').src").toString();
    ASSERT_TRUE(foreign.startsWith("corvane-page://" + otherLoader->viewId() + "/"));
    QDir().mkpath(m_dir.filePath("a"));
    ASSERT_TRUE(loadAndWait(page(QString("<img id=x src=\"%1\">").arg(foreign)), m_dir.filePath("a")));
    EXPECT_TRUE(imageFailed("x"));
}

TEST_F(PageLoaderTest, APageWithoutFolderServesNoFiles) {
    m_dir.write("pic.png", kPng);
    // The path has no scheme, so it resolves against the page's own address and names a file that
    // does exist. It must fail all the same, because the page was loaded without a folder.
    ASSERT_TRUE(loadAndWait(page(QString("<img id=a src=\"%1\">").arg(m_dir.filePath("pic.png"))), std::nullopt));
    EXPECT_EQ(QUrl(js("document.URL").toString()).path(), "/");
    EXPECT_TRUE(imageFailed("a"));
}

TEST_F(PageLoaderTest, ThePolicyStillGovernsScriptsOfTheScheme) {
    m_dir.write("x.js", "document.title = 'ran';");
    ASSERT_TRUE(loadAndWait(page("<script src=\"x.js\"></script><script>document.title='inline';</script>"),
                            m_dir.path()));
    // The title reads "Page" from the start, so checking it before the page is ready would pass
    // even if a script were about to change it.
    EXPECT_TRUE(waitForScript(m_page.get(), "document.documentElement.getAttribute('data-nubrell-render-status') === 'ready'"));
    EXPECT_EQ(js("document.title").toString(), "Page");
}

TEST_F(PageLoaderTest, OnlyTheCurrentGenerationIsServed) {
    ASSERT_TRUE(loadAndWait(page("<p>first</p>", "First"), m_dir.path()));
    const QUrl first = m_loader->pageUrl();
    // Same folder and same loader, so the new address can differ only because a second page was
    // loaded.
    ASSERT_TRUE(loadAndWait(page("<p>second</p>", "Second"), m_dir.path()));
    EXPECT_NE(first, m_loader->pageUrl());
    EXPECT_EQ(js("document.title").toString(), "Second");
    // The old address is loaded on the page directly, past the loader, so the page's own signal is
    // watched here.
    QSignalSpy finished(m_page.get(), &QWebEnginePage::loadFinished);
    m_page->load(first);
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_FALSE(finished.first().first().toBool());
    // What the page shows after the failed load is left open. It just must not be the first page
    // again.
    EXPECT_NE(js("document.title").toString(), "First");
}

TEST_F(PageLoaderTest, WritesTheAppearanceIntoDarkConditions) {
    // Both rules have the same weight, so the later one wins wherever its condition holds:
    // rgb(2,2,2) for dark, rgb(1,1,1) for light. Testing both appearances makes the result
    // independent of the system's colour scheme.
    const QString body = "<style>p{color:rgb(1,1,1)}@media (prefers-color-scheme: dark){p{color:rgb(2,2,2)}}</style>"
                         "<p id=p>x</p>";
    const QString color = "getComputedStyle(document.getElementById('p')).color";
    ASSERT_TRUE(loadAndWait(page(body), m_dir.path(), PageAppearance::dark));
    EXPECT_EQ(js(color).toString(), "rgb(2, 2, 2)");
    ASSERT_TRUE(loadAndWait(page(body), m_dir.path(), PageAppearance::light));
    EXPECT_EQ(js(color).toString(), "rgb(1, 1, 1)");
}

const char kReady[] = "document.documentElement.getAttribute('data-nubrell-render-status') === 'ready'";

TEST_F(PageLoaderTest, ThePageLibrariesAreServedApartUnderUrlsThatStay) {
    // Collects the addresses of the scripts served apart, in document order, as one string.
    // Encoded URLs contain no spaces, so a space can separate them.
    const QString sources = "Array.prototype.map.call(document.scripts, function (s) { return s.src; })"
                            ".filter(function (s) { return s.indexOf('script=') >= 0; }).join(' ')";
    // One code block, one diagram and one formula, so that no library is served empty for want of
    // use.
    const QString usesAll = "<pre><code>x</code></pre><div class=\"mermaid\">graph TD; A-->B</div><p>$x$</p>";
    ASSERT_TRUE(loadAndWait(page("<p>one</p>" + usesAll), m_dir.path()));
    ASSERT_TRUE(waitForScript(m_page.get(), kReady));
    // Without SkipEmptyParts an empty result would split into one empty string and be counted as a
    // script.
    const QStringList first = js(sources).toString().split(' ', Qt::SkipEmptyParts);
    // highlight.js, Mermaid and MathJax, each from a URL of its own under the page's folder.
    EXPECT_EQ(first.size(), 3) << first.join(' ').toStdString();
    for (const QString &source : first)
        EXPECT_TRUE(source.startsWith(m_loader->pageUrl().toString(QUrl::RemoveQuery))) << source.toStdString();
    // A missing library puts "undefined" into the string or makes the script throw, and either way
    // the comparison fails.
    EXPECT_EQ(js("typeof hljs + typeof mermaid + typeof MathJax.startup").toString(), "objectobjectobject");
    // The next page of the view finds them at the same URLs, so the engine reuses their compiled form.
    ASSERT_TRUE(loadAndWait(page("<p>two</p>" + usesAll), m_dir.path()));
    ASSERT_TRUE(waitForScript(m_page.get(), kReady));
    // Compares the whole list, so the order has to stay the same as well as the addresses.
    EXPECT_EQ(js(sources).toString().split(' ', Qt::SkipEmptyParts), first);
}

// A library runs only where the article uses it; the others are served empty, and the page still
// becomes ready. Where used, the diagram and the formula are drawn.
TEST_F(PageLoaderTest, APageLoadsOnlyTheLibrariesItsArticleUses) {
    struct Case {
        const char *name;
        QString body;
        const char *libraries; // typeof hljs, mermaid, MathJax.startup
    };
    // The less obvious cases: inline code without <pre> needs no highlighter, a lone dollar in a
    // code block is no formula, a mermaid fence is both a code block and a diagram, and
    // &#36;x&#36; reads as $x$ once the references are decoded, although the source holds no
    // dollar sign.
    const std::vector<Case> cases{
        {"prose only", "<h1>T</h1><p>Plain <em>text</em> and <code>inline code</code> costs 5 &amp; more.</p>",
         "undefined undefined undefined"},
        {"a code block", "<pre><code class=\"language-c\">int $x;</code></pre>", "object undefined undefined"},
        {"a diagram", "<div class=\"mermaid\">graph TD; A-->B</div>", "undefined object undefined"},
        {"a mermaid fence", "<pre><code class=\"language-mermaid\">graph TD; A-->B</code></pre>", "object object undefined"},
        {"inline mathematics", "<p>Energy $E=mc^2$ here.</p>", "undefined undefined object"},
        {"display mathematics by escape", "<p>\\[x^2\\]</p>", "undefined undefined object"},
        {"a dollar as a reference", "<p>&#36;x&#36;</p>", "undefined undefined object"},
        {"all three", "<pre><code>c</code></pre><div class=\"mermaid\">graph TD; A-->B</div><p>$$x^2$$</p>",
         "object object object"},
    };
    // The guard on window.MathJax keeps the expression from throwing when the library was served
    // empty.
    const QString libraries = "[typeof hljs, typeof mermaid, typeof (window.MathJax && MathJax.startup)].join(' ')";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadAndWait(page(c.body), m_dir.path()));
        ASSERT_TRUE(waitForScript(m_page.get(), kReady, std::chrono::seconds(20)));
        // Brings the typeof words down to two: "function" counts as present and "boolean" as
        // absent.
        EXPECT_EQ(js(libraries).toString().replace("boolean", "undefined").replace("function", "object").toStdString(),
                  c.libraries);
        // Every library element keeps its place and nonce, whether its script is empty or not.
        EXPECT_EQ(js("document.querySelectorAll('script[src*=\"script=\"][nonce]').length").toInt(), 3);
        const QString drawn = js("[!!document.querySelector('.mermaid svg'), !!document.querySelector('mjx-container svg')]"
                                 ".join(' ')").toString();
        // The second and third words of the expected libraries also say what must be drawn.
        // "undefined object undefined" gives "true false": a diagram and no formula.
        const bool diagram = QString(c.libraries).split(' ')[1] == "object";
        const bool formula = QString(c.libraries).split(' ')[2] == "object";
        EXPECT_EQ(drawn, QString("%1 %2").arg(diagram ? "true" : "false", formula ? "true" : "false"));
    }
}

TEST_F(PageLoaderTest, EachPageWaitsForItselfAndAReplacedOneNeverHoldsTheNext) {
    // The second page replaces the first before it has arrived; both holds are answered.
    const QString filler = QString("<!--%1-->").arg(QString(1024 * 1024, QChar('x')));
    QSignalSpy finished(m_loader, &PageLoader::pageLoadFinished);
    // Not awaited on purpose: the next load has to start while this one may still be on its way.
    m_loader->load(page("<p>first</p>" + filler, "First"), m_dir.path());
    ASSERT_TRUE(loadAndWait(page("<p>second</p>" + filler, "Second"), m_dir.path()));
    ASSERT_TRUE(waitForScript(m_page.get(), kReady));
    EXPECT_EQ(js("document.title").toString(), "Second");
    // The hold script is still in the head of a page that became ready, so the parser got past it
    // and it was not simply left out.
    EXPECT_TRUE(js("document.head.querySelector('script[src$=\"&hold\"]') !== null").toBool());
    EXPECT_TRUE(js("document.querySelector('article p').textContent === 'second'").toBool());
}

TEST_F(PageLoaderTest, TwoLoadersOnOneProfileKeepTheirOwnPages) {
    std::unique_ptr<QWebEnginePage> other(new QWebEnginePage(Platform::PageProfile::shared()));
    auto *otherLoader = new PageLoader(other.get());
    QSignalSpy otherFinished(otherLoader, &PageLoader::pageLoadFinished);
    otherLoader->load(page("<p>b</p>", "B"), m_dir.path());
    // Starts while the other view's load may still be running, so both pages can be in flight on
    // one profile. The other spy already exists and keeps a signal that comes in the meantime.
    ASSERT_TRUE(loadAndWait(page("<p>a</p>", "A"), m_dir.path()));
    ASSERT_TRUE(waitUntil([&] { return otherFinished.count() > 0; }));
    EXPECT_NE(m_loader->viewId(), otherLoader->viewId());
    EXPECT_EQ(js("document.title").toString(), "A");
    EXPECT_EQ(runScript(other.get(), "document.title").toString(), "B");
}

} // namespace
