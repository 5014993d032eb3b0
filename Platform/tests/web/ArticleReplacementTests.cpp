#include "web/HardenedPage.h"
#include "web/PageArticle.h"
#include "web/PageLoader.h"

#include "HTMLTemplate.h"
#include "RenderCustomization.h"
#include "WebTestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QWebEngineView>

using namespace TestSupport;
using Platform::PageAppearance;
using Platform::PageLoader;

namespace {

QString page(const QString &body, const RenderCustomization &customization = RenderCustomization::none(),
             const QString &title = "Page") {
    return HTMLTemplate::build(body, title, customization);
}

const char kReady[] = "document.documentElement.getAttribute('data-nubrell-render-status') === 'ready' && "
                      "window.__nubrellRenderState.status === 'ready'";

class ArticleReplacementTest : public testing::Test {
protected:
    ArticleReplacementTest() : m_page(new Platform::HardenedPage(nullptr, &m_view)) {
        m_view.setPage(m_page);
        loader()->setReplacesArticles(true);
        m_view.resize(800, 600);
        m_view.show();
    }
    PageLoader *loader() const { return m_page->loader(); }

    // Shows the page; true when its article was replaced in the page already shown. Waits until
    // the update has ended (the replacement's report, or the new page's load).
    bool show(const QString &html, const std::optional<QString> &folder,
              std::optional<PageAppearance> appearance = std::nullopt) {
        QSignalSpy replaced(loader(), &PageLoader::articleReplaced);
        QSignalSpy loaded(loader(), &PageLoader::pageLoadFinished);
        const bool replacing = loader()->replaceArticleOrLoad(html, folder, appearance);
        EXPECT_TRUE(waitUntil([&] { return replaced.count() + loaded.count() > 0; }, std::chrono::seconds(30)));
        EXPECT_EQ(replacing, replaced.count() == 1);
        return replaced.count() == 1 && loaded.count() == 0;
    }
    QVariant js(const QString &script) { return runScript(m_page, script); }

    ScratchDir m_dir;
    QWebEngineView m_view;
    Platform::HardenedPage *m_page;
};

// Only a change of the article's content keeps the page: the folder, the appearance, the
// customization (typography, classes) and the rest of the page each load a new one.
TEST_F(ArticleReplacementTest, OnlyANewArticleKeepsThePage) {
    const QString other = m_dir.filePath("other");
    QDir().mkpath(other);
    struct Case {
        const char *name;
        QString html;
        std::optional<QString> folder;
        std::optional<PageAppearance> appearance;
        bool kept;
    };
    const RenderCustomization themed(QString("theme"), "p{color:red}", {"theme-test"});
    const std::vector<Case> cases{
        {"another article", page("<p>second</p>"), m_dir.path(), PageAppearance::light, true},
        {"the same folder spelled otherwise", page("<p>third</p>"), m_dir.path() + "/./", PageAppearance::light, true},
        {"another folder", page("<p>fourth</p>"), other, PageAppearance::light, false},
        {"another appearance", page("<p>fifth</p>"), other, PageAppearance::dark, false},
        {"another customization", page("<p>sixth</p>", themed), other, PageAppearance::dark, false},
        {"another title", page("<p>seventh</p>", themed, "Other"), other, PageAppearance::dark, false},
        {"back to a new article only", page("<p>eighth</p>", themed, "Other"), other, PageAppearance::dark, true},
    };
    ASSERT_FALSE(show(page("<p>first</p>"), m_dir.path(), PageAppearance::light));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint64 before = loader()->mapping().generation();
        EXPECT_EQ(show(c.html, c.folder, c.appearance), c.kept);
        EXPECT_EQ(loader()->mapping().generation(), c.kept ? before : before + 1);
        ASSERT_TRUE(waitForScript(m_page, kReady));
        const QString expected = Platform::PageArticle::of(c.html)->content().toString();
        EXPECT_EQ(js("document.querySelector('article').innerHTML").toString(), expected);
        EXPECT_EQ(js("document.querySelectorAll('article').length").toInt(), 1);
    }
}

// The new article arrives as data: nothing in it is taken for script text, and it reads as the
// same page would.
TEST_F(ArticleReplacementTest, TheNewArticleArrivesAsDataWhateverItHolds) {
    const QStringList bodies{
        "<p>quotes \" and ' and ` and ${x} and \\ and \\\" and \\u0041</p>",
        "<p>ends a script: </script><script>window.pasted = 1</script>)</p>",
        QString("<p>line\u2028and\u2029paragraph separators, a tab\tand\r\nline ends, \U0001F600 and \u00e9</p>"),
        "<pre><code>\"});window.pasted = 2;({\"</code></pre>",
    };
    ASSERT_FALSE(show(page("<p>first</p>"), m_dir.path()));
    const QString reference = "(function(){var d=document.createElement('div');d.innerHTML=%1;return d.innerHTML;})()";
    for (const QString &body : bodies) {
        SCOPED_TRACE(body.toStdString());
        ASSERT_TRUE(show(page(body), m_dir.path()));
        // The same markup as the engine makes of the text set from a literal of our own.
        QString literal = body;
        literal.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n").replace("\r", "\\r")
            .replace(QChar(0x2028), "\\u2028").replace(QChar(0x2029), "\\u2029").replace("</", "<\\/");
        EXPECT_EQ(js("document.querySelector('article').innerHTML").toString(),
                  js(reference.arg("'" + literal + "'")).toString());
        EXPECT_EQ(js("typeof window.pasted").toString(), "undefined");
    }
}

// A kept page is served without the libraries its first article did not use; an article that
// needs one gets it then, drawn as a loaded page draws it, and each update ends ready.
TEST_F(ArticleReplacementTest, LibrariesArriveInAKeptPageOnFirstNeed) {
    struct Case {
        const char *name;
        QString body;
        const char *libraries; // typeof hljs, mermaid, MathJax.startup
        const char *drawn;     // coloured code, drawn diagram, drawn formula
    };
    const std::vector<Case> cases{
        {"prose", "<p>Plain text</p>", "undefined undefined undefined", "false false false"},
        {"code", "<pre><code class=\"language-c\">int main(void) { return 0; }</code></pre>", "object undefined undefined",
         "true false false"},
        {"a diagram fence", "<pre><code class=\"language-mermaid\">graph TD; A-->B</code></pre>", "object object undefined",
         "false true false"},
        {"a formula", "<p>Energy $E=mc^2$ here.</p>", "object object object", "false false true"},
        {"all three again", "<pre><code class=\"language-c\">int x;</code></pre><div class=\"mermaid\">graph TD; C-->D</div>"
                            "<p>$$x^2$$</p>", "object object object", "true true true"},
    };
    const QString libraries = "[typeof hljs, typeof mermaid, typeof (window.MathJax && MathJax.startup)].join(' ')"
                              ".replace(/boolean/g, 'undefined').replace(/function/g, 'object')";
    const QString drawn = "[!!document.querySelector('article pre code.hljs span'), "
                          "!!document.querySelector('article .mermaid svg'), "
                          "!!document.querySelector('article mjx-container svg')].join(' ')";
    // Every value the page's render state takes while one update runs (each change's old value
    // tells the one before it), and its ready events.
    const QString watchState =
        "window.__states = []; window.__readyEvents = 0;"
        "new MutationObserver(function (records) { records.forEach(function (r) { window.__states.push(r.oldValue); }); })"
        ".observe(document.documentElement, {attributes: true, attributeOldValue: true,"
        " attributeFilter: ['data-nubrell-render-status']});"
        "window.addEventListener('nubrell-render-ready', function () { ++window.__readyEvents; });";
    ASSERT_FALSE(show(page("<p>first</p>"), m_dir.path()));
    ASSERT_TRUE(waitForScript(m_page, kReady));
    js(watchState);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        js("window.__states.length = 0; window.__readyEvents = 0;");
        EXPECT_TRUE(show(page(c.body), m_dir.path()));
        EXPECT_TRUE(js(kReady).toBool());
        EXPECT_EQ(js("window.__states.slice(1).concat([document.documentElement.getAttribute('data-nubrell-render-status')])"
                     ".join(' ') + ' / ' + window.__readyEvents").toString().toStdString(),
                  "rendering ready / 1");
        EXPECT_EQ(js(libraries).toString().toStdString(), c.libraries);
        EXPECT_EQ(js(drawn).toString().toStdString(), c.drawn);
        EXPECT_EQ(js("document.querySelectorAll('article').length").toInt(), 1);
    }
    EXPECT_EQ(loader()->mapping().generation(), 1u);
}

// A replacement asked for while the page still does its own after-load work (its render state
// still "rendering") starts once the page reports its end, which is never taken for the
// replacement's.
TEST_F(ArticleReplacementTest, AReplacementWaitsForThePagesOwnWork) {
    ASSERT_FALSE(show(page("<p>First</p>"), m_dir.path()));
    ASSERT_TRUE(waitForScript(m_page, kReady));
    // As the page is until its libraries have settled.
    js("window.__nubrellRenderState = {status: 'rendering', errors: []};"
       "document.documentElement.setAttribute('data-nubrell-render-status', 'rendering');");
    QSignalSpy replaced(loader(), &PageLoader::articleReplaced);
    ASSERT_TRUE(loader()->replaceArticleOrLoad(page("<p>Second</p>"), m_dir.path()));
    // Scripts run in the order asked: the replacement has been asked by the time this answers.
    EXPECT_EQ(js("document.querySelector('article').textContent").toString(), "First");
    EXPECT_EQ(replaced.count(), 0);
    js("window.__nubrellRenderState = {status: 'ready', errors: []};"
       "document.documentElement.setAttribute('data-nubrell-render-status', 'ready');"
       "window.dispatchEvent(new CustomEvent('nubrell-render-ready'));");
    ASSERT_TRUE(waitUntil([&] { return replaced.count() > 0; }));
    EXPECT_EQ(js("document.querySelector('article').textContent").toString(), "Second");
    EXPECT_TRUE(js(kReady).toBool());
}

} // namespace
