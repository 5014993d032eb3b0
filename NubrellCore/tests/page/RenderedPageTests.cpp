/*
 * Loads rendered pages into a real web engine view and asks the live document what became of them:
 * diagrams, formulas, highlighting, images, theme colours and reported errors. The fixture writes
 * a document with its pictures into a scratch folder and renders text as if it stood there. A test
 * hands the page to LoadedPage, waits for a final render status, and only then runs a script that
 * gathers its findings into one JSON object to compare. Reading earlier would catch a half-drawn
 * page, since the libraries go on working after the load has finished.
 */
#include "CoreResourceBundle.h"
#include "CorvaneTypography.h"
#include "MarkdownRenderer.h"
#include "TestSupport.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"
#include "web/PageProfile.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>

namespace {

// Records, in a world of its own, what the page holds at the moment it reports itself rendered.
const char kProbe[] = R"JS(
window.__probe = {statusAtDomReady: null, atReady: null};
document.addEventListener('DOMContentLoaded', function () {
  window.__probe.statusAtDomReady = document.documentElement.getAttribute('data-nubrell-render-status');
});
window.addEventListener('nubrell-render-ready', function () {
  window.__probe.atReady = {
    status: document.documentElement.getAttribute('data-nubrell-render-status'),
    diagrams: document.querySelectorAll('.mermaid svg').length,
    formulas: document.querySelectorAll('mjx-container').length,
    highlighted: document.querySelectorAll('pre code.hljs').length
  };
});
)JS";

// A page shown in a view through the page scheme, with the document's folder as its place.
class LoadedPage {
public:
    // Only starts the load. The probe and the signal connection are in place before it, so neither
    // the page's first events nor its end can be missed; renderState() does the waiting.
    LoadedPage(const QString &html, const QString &folder,
               std::optional<Platform::PageAppearance> appearance = std::nullopt) {
        m_view = std::make_unique<QWebEngineView>();
        // The view is the page's parent and deletes it; setPage alone would not hand over
        // ownership.
        auto *page = new Platform::HardenedPage(Platform::PageProfile::shared(), m_view.get());
        QWebEngineScript probe;
        probe.setName(QStringLiteral("probe"));
        // Runs before any script of the page, otherwise the ready event could fire before the
        // probe listens and atReady would stay null.
        probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
        // This world shares the document with the page but not its global variables, so the probe
        // sees attributes and events without the page's scripts seeing window.__probe.
        probe.setWorldId(QWebEngineScript::ApplicationWorld);
        probe.setSourceCode(QString::fromUtf8(kProbe));
        page->scripts().insert(probe);
        m_view->setPage(page);
        m_view->resize(1000, 800);
        m_view->show();
        // The lambda holds this, so the object has to stay where it was built. The view as context
        // ends the connection together with the view.
        QObject::connect(page->loader(), &Platform::PageLoader::pageLoadFinished, m_view.get(),
                         [this](bool ok) { m_loaded = ok ? 1 : -1; });
        page->loader()->load(html, folder, appearance);
    }

    // The engine answers through a callback, so the call waits until the optional is filled; the
    // optional tells "no answer yet" from a script that returned null. If no answer comes in time
    // the test is marked as failed and an empty value goes back, which reads as 0, false or an
    // empty text.
    QVariant eval(const QString &script, quint32 world = QWebEngineScript::MainWorld) {
        std::optional<QVariant> result;
        m_view->page()->runJavaScript(script, world, [&result](const QVariant &v) { result = v; });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); })) << script.toStdString();
        return result.value_or(QVariant());
    }
    // The expression is turned into text in the page and parsed here. Anything but an object, null
    // included, gives an empty object whose members all read as undefined.
    QJsonObject json(const QString &expression, quint32 world = QWebEngineScript::MainWorld) {
        return QJsonDocument::fromJson(eval(QStringLiteral("JSON.stringify(%1)").arg(expression), world).toString().toUtf8())
            .object();
    }

    // Waits for a final render status and returns the render-state object.
    QJsonObject renderState() {
        // Waits for either outcome, so a failed load is reported by the next line at once instead
        // of after the full timeout.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return m_loaded != 0; }, std::chrono::seconds(30)));
        EXPECT_EQ(m_loaded, 1);
        // Lives outside the predicate so that the last state read is returned, even when the wait
        // runs out and the test needs it for its messages.
        QJsonObject state;
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                // Until the page has set its state the expression falls back to null, which json()
                // turns into an empty object: the status is then an empty text and the polling
                // goes on.
                state = json(QStringLiteral("window.__nubrellRenderState||null"));
                return state.value(QStringLiteral("status")).toString() == QLatin1String("ready") ||
                       state.value(QStringLiteral("status")).toString() == QLatin1String("failed");
            },
            std::chrono::seconds(30)));
        return state;
    }
    // Must name the world the probe was injected into; in the main world window.__probe does not
    // exist.
    QJsonObject probe() { return json(QStringLiteral("window.__probe"), QWebEngineScript::ApplicationWorld); }

    // Keeps what the view shows in the test-shot folder, when one is named, for a person to look at.
    void keepShot(const QString &name) {
        // Unset and empty are treated alike: no picture is taken and the extra second is not
        // spent.
        const QString folder = qEnvironmentVariable("CORVANE_TEST_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The view's picture lags the page by some frames: take the last one within a second.
        QImage shot = m_view->grab().toImage();
        // The predicate never holds, on purpose: the wait serves as a loop of one second in which
        // each grab replaces the one before.
        TestSupport::waitUntil([&] {
            shot = m_view->grab().toImage();
            return false;
        }, std::chrono::seconds(1));
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private:
    std::unique_ptr<QWebEngineView> m_view;
    // 0 while loading, 1 after a successful load, -1 after a failed one.
    int m_loaded = 0;
};

// The fixture gives its pictures different sizes, so the natural size seen in the page tells which
// file was shown.
QByteArray pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class RenderedPageTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with an empty
    // document.
    void SetUp() override {
        QFile fixture(QStringLiteral(CORVANE_TEST_DATA_DIR "/Fixture.md"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        markdown = QString::fromUtf8(fixture.readAll());
        // The document's own address goes into every render, and relative picture paths resolve
        // against its folder. The second picture has blanks in both folder and file name, which
        // paths in links have to escape.
        document = QUrl::fromLocalFile(dir.write(QStringLiteral("notes/Fixture.md"), markdown.toUtf8()));
        dir.write(QStringLiteral("notes/pic.png"), pngBytes(3, 2));
        dir.write(QStringLiteral("notes/img dir/my photo.png"), pngBytes(5, 4));
    }
    // A case may point the core at a bundle of its own.
    void TearDown() override {
        // The bundle and the font rule outlive the fixture, so without these resets a test that
        // swaps the bundle would change the pages of the tests after it.
        resetCoreResourceBundleForTesting();
        CorvaneTypography::resetFontFaceRuleForTesting();
    }
    QString folder() const { return dir.filePath(QStringLiteral("notes")); }
    // The text may be anything; title and place stay those of the fixture document, so pic.png is
    // found for each text.
    QString page(const QString &text, const RenderCustomization &customization) {
        return MarkdownRenderer::render(text, QStringLiteral("Fixture"), customization, document);
    }

    TestSupport::ScratchDir dir;
    QString markdown;
    QUrl document;
};

TEST_F(RenderedPageTest, ShowsEverythingAndIsReadyOnlyOnceDiagramsAndFormulasAreDrawn) {
    LoadedPage loaded(page(markdown, RenderCustomization::none()), folder());
    const QJsonObject state = loaded.renderState();
    EXPECT_EQ(state.value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
    EXPECT_TRUE(state.value(QStringLiteral("errors")).toArray().isEmpty());

    // At the moment of the event, highlighting, the diagram and every formula were in the page.
    const QJsonObject probe = loaded.probe();
    // The document is complete before the libraries have drawn anything. A "ready" here would mean
    // the page reported itself too early.
    EXPECT_EQ(probe.value(QStringLiteral("statusAtDomReady")).toString(), QStringLiteral("rendering"));
    // If the event never fired this is an empty object, and the status check fails on an empty
    // text.
    const QJsonObject atReady = probe.value(QStringLiteral("atReady")).toObject();
    EXPECT_EQ(atReady.value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
    EXPECT_EQ(atReady.value(QStringLiteral("highlighted")).toInt(), 1);
    EXPECT_EQ(atReady.value(QStringLiteral("diagrams")).toInt(), 3); // flowchart, sequence, class
    EXPECT_EQ(atReady.value(QStringLiteral("formulas")).toInt(), 2);

    // The indexes follow the order in the fixture document: flowchart, sequence and class diagram,
    // then the inline formula before the displayed one. The && chains give false for an element
    // that is not there, where reading it would stop the whole script.
    const QJsonObject seen = loaded.json(QStringLiteral(R"JS((function () {
      var math = document.querySelectorAll('mjx-container');
      var imgs = Array.prototype.slice.call(document.querySelectorAll('article p img'));
      var toc = document.querySelector('nav.corvane-toc');
      return {
        keywords: document.querySelectorAll('pre code.hljs .hljs-keyword, pre code.hljs .hljs-type').length,
        diagramNodes: document.querySelectorAll('.mermaid')[0].querySelectorAll('svg .node').length,
        actors: document.querySelectorAll('.mermaid')[1].querySelectorAll('svg text.actor').length,
        classes: document.querySelectorAll('.mermaid')[2].querySelectorAll('svg g.node').length,
        inline: math[0] && math[0].getAttribute('display') !== 'true',
        display: math[1] && math[1].getAttribute('display') === 'true',
        red: !!(math[0] && math[0].querySelector('[data-mml-node="mstyle"][fill="red"]')),
        cancel: !!(math[1] && math[1].querySelector('[data-mml-node="menclose"]')),
        mathErrors: document.querySelectorAll('[data-mml-node="merror"]').length,
        images: imgs.map(function (i) { return i.src.slice(0, 22) + ' ' + i.naturalWidth + 'x' + i.naturalHeight; }).join(','),
        chips: document.querySelectorAll('.corvane-chip').length,
        chipsShown: document.querySelector('.corvane-frontmatter').getBoundingClientRect().height > 0,
        tocLinks: toc.querySelectorAll('a.corvane-toc-link').length,
        tocShown: toc.getBoundingClientRect().height > 0,
        bodyScript: document.documentElement.getAttribute('data-body-script'),
        bodyHandler: document.documentElement.getAttribute('data-body-handler')
      };
    })())JS"));
    EXPECT_GE(seen.value(QStringLiteral("keywords")).toInt(), 2);
    EXPECT_EQ(seen.value(QStringLiteral("diagramNodes")).toInt(), 2);
    EXPECT_GE(seen.value(QStringLiteral("actors")).toInt(), 2);
    EXPECT_EQ(seen.value(QStringLiteral("classes")).toInt(), 1);
    EXPECT_TRUE(seen.value(QStringLiteral("inline")).toBool());
    EXPECT_TRUE(seen.value(QStringLiteral("display")).toBool());
    EXPECT_TRUE(seen.value(QStringLiteral("red")).toBool());
    EXPECT_TRUE(seen.value(QStringLiteral("cancel")).toBool());
    // MathJax draws a formula it cannot read as an error node inside an ordinary container, so the
    // formula count above would not reveal it.
    EXPECT_EQ(seen.value(QStringLiteral("mathErrors")).toInt(), 0);
    // The first 22 characters of each source are exactly "data:image/png;base64,", so the pictures
    // must be embedded in the page; the sizes then show which is which, 3x2 for pic.png and 5x4
    // twice for the photo.
    EXPECT_EQ(seen.value(QStringLiteral("images")).toString(),
              QStringLiteral("data:image/png;base64, 3x2,data:image/png;base64, 5x4,data:image/png;base64, 5x4"));
    EXPECT_EQ(seen.value(QStringLiteral("chips")).toInt(), 3); // draft, page, fixture
    EXPECT_TRUE(seen.value(QStringLiteral("chipsShown")).toBool());
    EXPECT_EQ(seen.value(QStringLiteral("tocLinks")).toInt(), 2);
    EXPECT_TRUE(seen.value(QStringLiteral("tocShown")).toBool());
    // An attribute that was never set arrives as JSON null. A missing member would be undefined,
    // for which isNull() is false, so these two lines cannot pass merely because the script gave
    // no result.
    EXPECT_TRUE(seen.value(QStringLiteral("bodyScript")).isNull());
    EXPECT_TRUE(seen.value(QStringLiteral("bodyHandler")).isNull());
}

// The typeof checks rely on the page's setup script: it defines window.MathJax itself, and startup
// is what the library would add. Asking for typeof MathJax alone would give "object" even on a
// page that runs no library.
TEST_F(RenderedPageTest, AnEmptyDocumentStillBecomesReady) {
    LoadedPage loaded(page(QString(), RenderCustomization::none()), folder());
    const QJsonObject state = loaded.renderState();
    EXPECT_EQ(state.value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
    EXPECT_TRUE(state.value(QStringLiteral("errors")).toArray().isEmpty());
    // Counts all child nodes, so even a line break between the article's tags would fail.
    EXPECT_EQ(loaded.eval(QStringLiteral("document.querySelector('article.markdown-body').childNodes.length")).toInt(), 0);
    // Nothing to highlight, draw or typeset: the shown page runs none of the libraries, and is
    // ready all the same.
    EXPECT_EQ(loaded.eval(QStringLiteral("typeof hljs + typeof mermaid + typeof MathJax.startup")).toString(),
              QStringLiteral("undefinedundefinedundefined"));
}

TEST_F(RenderedPageTest, ReaderThemeDrivesTheBaseStylesAndEmbedsItsFont) {
    LoadedPage loaded(page(markdown, CorvaneTypography::readerCustomization(RenderCustomization::none())), folder());
    EXPECT_EQ(loaded.renderState().value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
    // The computed font family only names what was asked for. That the embedded font is in use
    // shows in document.fonts, where its status must be "loaded"; quotes are stripped because the
    // family may be listed with them.
    const QJsonObject seen = loaded.json(QStringLiteral(R"JS((function () {
      function style(selector) { return getComputedStyle(document.querySelector(selector)); }
      var serif = false;
      document.fonts.forEach(function (f) { if (f.family.replace(/["']/g, '') === 'Instrument Serif' && f.status === 'loaded') serif = true; });
      return {
        toc: style('nav.corvane-toc').display,
        anchor: style('h1 .corvane-heading-anchor').display,
        link: style('article p a').color,
        page: style('body').backgroundColor,
        chipKey: style('.corvane-chip-key').backgroundColor,
        codeFont: style('article p code').fontFamily,
        headerFont: style('th').fontFamily,
        heading: style('h1').fontFamily,
        serif: serif
      };
    })())JS"));
    // The plain page of the first test shows its table of contents, so hiding it is the theme's
    // doing.
    EXPECT_EQ(seen.value(QStringLiteral("toc")).toString(), QStringLiteral("none"));
    EXPECT_EQ(seen.value(QStringLiteral("anchor")).toString(), QStringLiteral("none"));
    // Computed colours come back as decimal rgb() whatever notation the style used: 0x35 is 53,
    // 0x4B is 75 and 0xD1 is 209.
    EXPECT_EQ(seen.value(QStringLiteral("link")).toString(), QStringLiteral("rgb(53, 75, 209)"));      // #354BD1
    EXPECT_EQ(seen.value(QStringLiteral("page")).toString(), QStringLiteral("rgb(252, 250, 245)"));    // #FCFAF5
    EXPECT_EQ(seen.value(QStringLiteral("chipKey")).toString(), QStringLiteral("rgb(235, 237, 251)")); // #EBEDFB
    // Only the beginning is compared, because the fallback fonts follow in the same value.
    EXPECT_TRUE(seen.value(QStringLiteral("codeFont")).toString().startsWith(QStringLiteral("ui-monospace")));
    EXPECT_TRUE(seen.value(QStringLiteral("headerFont")).toString().startsWith(QStringLiteral("ui-monospace")));
    EXPECT_TRUE(seen.value(QStringLiteral("heading")).toString().startsWith(QStringLiteral("\"Instrument Serif\"")));
    EXPECT_TRUE(seen.value(QStringLiteral("serif")).toBool());
}

TEST_F(RenderedPageTest, BaseStylesFollowTheAppearanceTheLoaderWritesIn) {
    using Platform::PageAppearance;
    struct Case {
        RenderCustomization customization;
        PageAppearance appearance;
        QString background; // of the page
        QString text;       // of the article
    };
    const RenderCustomization none = RenderCustomization::none();
    // The same dark appearance gives three different backgrounds, depending on the customization:
    // the base styles' own, the reader theme's dark one, and the PDF theme's light one.
    const std::vector<Case> cases{
        {none, PageAppearance::light, QStringLiteral("rgb(255, 255, 255)"), QStringLiteral("rgb(31, 35, 40)")},
        {none, PageAppearance::dark, QStringLiteral("rgb(13, 17, 23)"), QStringLiteral("rgb(230, 237, 243)")},
        {CorvaneTypography::readerCustomization(none), PageAppearance::dark, QStringLiteral("rgb(39, 46, 66)"),
         QStringLiteral("rgb(243, 239, 231)")},
        // The PDF theme's palette stays light over the base styles' dark one.
        {CorvaneTypography::pdfCustomization(none), PageAppearance::dark, QStringLiteral("rgb(255, 254, 251)"),
         QStringLiteral("rgb(32, 40, 61)")},
    };
    for (const auto &c : cases) {
        // The appearance is handed to the loader, so the expected colours do not hang on the
        // desktop setting of the machine that runs the test.
        LoadedPage loaded(page(QStringLiteral("Text [link](#x)"), c.customization), folder(),
                          c.appearance);
        EXPECT_EQ(loaded.renderState().value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
        EXPECT_EQ(loaded.eval(QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(), c.background)
            << c.customization.articleClassNames().join(' ').toStdString();
        EXPECT_EQ(loaded.eval(QStringLiteral("getComputedStyle(document.querySelector('article p')).color")).toString(), c.text)
            << c.customization.articleClassNames().join(' ').toStdString();
    }
}

TEST_F(RenderedPageTest, MathematicsReachesMathJaxAsWrittenAndPricesStayText) {
    LoadedPage loaded(page(QStringLiteral("$$\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}$$\n\n"
                                          "Inline \\\\(x_1*y_1\\\\) and $a*b*c$, not array\\[0\\].\n\nPrice is $5 and $10.\n"),
                           RenderCustomization::none()),
                      folder());
    EXPECT_EQ(loaded.renderState().value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
    // A row count of -1 tells a formula that was not drawn at all from one drawn without rows.
    const QJsonObject seen = loaded.json(QStringLiteral(R"JS((function () {
      var p = document.querySelectorAll('article p');
      var matrix = p[0].querySelector('mjx-container');
      return {
        display: !!matrix && matrix.getAttribute('display') === 'true',
        rows: matrix ? matrix.querySelectorAll('[data-mml-node="mtr"]').length : -1,
        inline: p[1].querySelectorAll('mjx-container').length,
        emphasis: p[1].querySelectorAll('em').length,
        price: p[2].querySelectorAll('mjx-container').length,
        priceText: p[2].textContent,
        errors: document.querySelectorAll('[data-mml-node="merror"]').length
      };
    })())JS"));
    EXPECT_TRUE(seen.value(QStringLiteral("display")).toBool());
    EXPECT_EQ(seen.value(QStringLiteral("rows")).toInt(), 2);
    // The two are \\(x_1*y_1\\) and $a*b*c$; the escaped brackets after "array" must not add a
    // third.
    EXPECT_EQ(seen.value(QStringLiteral("inline")).toInt(), 2);
    EXPECT_EQ(seen.value(QStringLiteral("emphasis")).toInt(), 0);
    EXPECT_EQ(seen.value(QStringLiteral("price")).toInt(), 0);
    // textContent joins the pieces again, so the sentence must read as typed however the dollars
    // are wrapped in the markup.
    EXPECT_EQ(seen.value(QStringLiteral("priceText")).toString(), QStringLiteral("Price is $5 and $10."));
    EXPECT_EQ(seen.value(QStringLiteral("errors")).toInt(), 0);
}

// Of the four pictures three cannot be shown: a remote one and two whose files do not exist. Only
// two texts are expected, since the third has an empty alt text and leaves nothing to show.
TEST_F(RenderedPageTest, ImagesThatCannotLoadShowTheirAltTextAsPlainText) {
    const QString text = QStringLiteral("![Build <b>passing</b>](https://img.example.com/badge.svg) "
                                        "![Missing diagram](figures/missing.png) ![](gone.png)\n\n![Shown](pic.png)\n");
    for (const RenderCustomization &customization :
         {RenderCustomization::none(), CorvaneTypography::readerCustomization(RenderCustomization::none()),
          CorvaneTypography::pdfCustomization(RenderCustomization::none())}) {
        SCOPED_TRACE(customization.articleClassNames().join(' ').toStdString());
        LoadedPage loaded(page(text, customization), folder());
        EXPECT_EQ(loaded.renderState().value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
        // Pictures that failed are left out by their hidden attribute, so the one remaining must
        // be pic.png, recognised by its width of 3.
        const QJsonObject seen = loaded.json(QStringLiteral(R"JS((function () {
          var alts = document.querySelectorAll('article .corvane-image-alt'), texts = [];
          for (var i = 0; i < alts.length; i++) texts.push(alts[i].textContent);
          var images = document.querySelectorAll('article img:not([hidden])');
          return {alts: texts, bold: document.querySelectorAll('article b').length, images: images.length,
                  shown: images.length ? images[0].naturalWidth : 0};
        })())JS"));
        EXPECT_EQ(seen.value(QStringLiteral("alts")).toArray(),
                  (QJsonArray{QStringLiteral("Build <b>passing</b>"), QStringLiteral("Missing diagram")}));
        // The alt text holds literal <b> tags. They have to appear as characters; an element here
        // would mean the text was inserted as markup.
        EXPECT_EQ(seen.value(QStringLiteral("bold")).toInt(), 0);
        EXPECT_EQ(seen.value(QStringLiteral("images")).toInt(), 1);
        EXPECT_EQ(seen.value(QStringLiteral("shown")).toInt(), 3);
    }
}

TEST_F(RenderedPageTest, FencedMermaidIsDrawnAndOtherFencesStayCode) {
    // The fence without a language is full of words that are keywords in many languages, so a
    // highlighter left to guess would colour it.
    const QString text = QStringLiteral("```mermaid\nflowchart LR\n    Draft --> Review --> Ship\n```\n\n"
                                        "```\nif x then return null; function class\n```\n\n"
                                        "```cpp\nint main() { return 0; }\n```\n");
    using Platform::PageAppearance;
    for (const PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        const bool dark = appearance == PageAppearance::dark;
        LoadedPage loaded(page(text, CorvaneTypography::readerCustomization(RenderCustomization::none())), folder(), appearance);
        EXPECT_EQ(loaded.renderState().value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
        // A missing diagram gives -1 nodes and an empty fill instead of stopping the script, so
        // the failure shows in the comparisons.
        const QJsonObject seen = loaded.json(QStringLiteral(R"JS((function () {
          var diagram = document.querySelector('article .mermaid');
          var node = diagram && diagram.querySelector('svg .node rect, svg .node path');
          var codes = document.querySelectorAll('article pre code');
          return {
            nodes: diagram ? diagram.querySelectorAll('svg .node').length : -1,
            nodeFill: node ? getComputedStyle(node).fill : '',
            mermaidCode: document.querySelectorAll('code.language-mermaid').length,
            codes: codes.length,
            plainColoured: codes[0].querySelectorAll('span').length,
            plainClass: codes[0].className,
            cppColoured: codes[1].querySelectorAll('.hljs-keyword, .hljs-type').length,
            // The colour the engine gives unstyled controls and scroll bars follows the page's scheme.
            systemText: (function () {
              var probe = document.createElement('span');
              probe.style.color = 'CanvasText';
              document.body.appendChild(probe);
              var colour = getComputedStyle(probe).color;
              probe.remove();
              return colour;
            })()
          };
        })())JS"));
        EXPECT_EQ(seen.value(QStringLiteral("nodes")).toInt(), 3);
        // The mermaid fence must be gone as code: were it drawn and also kept as a block, the code
        // count below would be 3.
        EXPECT_EQ(seen.value(QStringLiteral("mermaidCode")).toInt(), 0);
        EXPECT_EQ(seen.value(QStringLiteral("codes")).toInt(), 2);
        EXPECT_EQ(seen.value(QStringLiteral("plainColoured")).toInt(), 0);
        // The empty class matters next to the span count, because a highlighter marks a block it
        // has visited even where it coloured nothing.
        EXPECT_EQ(seen.value(QStringLiteral("plainClass")).toString(), QString());
        EXPECT_GE(seen.value(QStringLiteral("cppColoured")).toInt(), 2);
        // CanvasText is a system colour, so it shows whether the page's colour scheme was switched
        // and not just its own style rules.
        EXPECT_EQ(seen.value(QStringLiteral("systemText")).toString(),
                  dark ? QStringLiteral("rgb(255, 255, 255)") : QStringLiteral("rgb(0, 0, 0)"));
        // Mermaid's dark theme fills its nodes darkly, its default theme lightly.
        const QString fill = seen.value(QStringLiteral("nodeFill")).toString();
        QColor colour;
        // Takes the numbers out of the computed colour: "rgb(10, 20, 30)" loses everything up to
        // the bracket and its last character, and splits into "10", " 20" and " 30", which is why
        // each part is trimmed.
        const QStringList parts = fill.mid(fill.indexOf('(') + 1).chopped(1).split(',');
        // Fatal, because the next line reads three parts by index.
        ASSERT_GE(parts.size(), 3) << fill.toStdString();
        colour.setRgb(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
        // One comparison serves both rounds: lightness below one half has to be true for dark and
        // false for light.
        EXPECT_EQ(colour.lightnessF() < 0.5, dark) << fill.toStdString();
        loaded.keepShot(dark ? QStringLiteral("page-diagram-dark") : QStringLiteral("page-diagram-light"));
    }
}

TEST_F(RenderedPageTest, TaskItemsHaveNoMarkerAndTheirTwoStatesDiffer) {
    const QString text = QStringLiteral("- [ ] open task\n- [x] done task\n- plain item\n");
    using Platform::PageAppearance;
    for (const PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        const bool dark = appearance == PageAppearance::dark;
        LoadedPage loaded(page(text, RenderCustomization::none()), folder(), appearance);
        EXPECT_EQ(loaded.renderState().value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
        // Items and boxes are taken in document order: open, done, plain. The plain item has no
        // input, so there are two boxes for three items.
        const QJsonObject seen = loaded.json(QStringLiteral(R"JS((function () {
          var items = document.querySelectorAll('article li');
          var boxes = document.querySelectorAll('article li > input');
          function s(e) { return getComputedStyle(e); }
          return {
            openMarker: s(items[0]).listStyleType, doneMarker: s(items[1]).listStyleType, plainMarker: s(items[2]).listStyleType,
            openFill: s(boxes[0]).backgroundColor, doneFill: s(boxes[1]).backgroundColor,
            openImage: s(boxes[0]).backgroundImage, doneImage: s(boxes[1]).backgroundImage,
            page: s(document.body).backgroundColor
          };
        })())JS"));
        EXPECT_EQ(seen.value(QStringLiteral("openMarker")).toString(), QStringLiteral("none"));
        EXPECT_EQ(seen.value(QStringLiteral("doneMarker")).toString(), QStringLiteral("none"));
        // The plain item stands in the same list and keeps its disc, so the marker must be removed
        // per item and not for the list.
        EXPECT_EQ(seen.value(QStringLiteral("plainMarker")).toString(), QStringLiteral("disc"));
        // An open box is the page's colour with no tick; a done one is filled with the accent and ticked.
        EXPECT_EQ(seen.value(QStringLiteral("openFill")).toString(), seen.value(QStringLiteral("page")).toString());
        // Compared with the page's colour instead of fixed values, so the check holds in both
        // appearances.
        EXPECT_NE(seen.value(QStringLiteral("doneFill")).toString(), seen.value(QStringLiteral("page")).toString());
        EXPECT_EQ(seen.value(QStringLiteral("openImage")).toString(), QStringLiteral("none"));
        EXPECT_TRUE(seen.value(QStringLiteral("doneImage")).toString().startsWith(QStringLiteral("url(\"data:image/svg+xml")));
        loaded.keepShot(dark ? QStringLiteral("page-tasks-dark") : QStringLiteral("page-tasks-light"));
    }
}

TEST_F(RenderedPageTest, ALibraryThatFailsMakesThePageFailWithItsError) {
    // The MathJax build without its extensions loads them through scripts the policy refuses.
    TestSupport::ScratchDir bundle;
    // Copies the complete set of files from the current bundle, so that the later swap changes the
    // MathJax build and nothing else.
    for (const QString &file : {QStringLiteral("template.html"), QStringLiteral("highlight.min.js"),
                                QStringLiteral("mermaid.min.js"), QStringLiteral("mathjax-tex-svg.js")}) {
        ASSERT_TRUE(QFile::copy(coreResourceBundle().resourcePath() + QLatin1Char('/') + file, bundle.filePath(file)));
    }
    struct Case {
        QString body;
        QString error;
        bool smallMathJax;
    };
    // The order matters: the swapped bundle stays in force until TearDown, so the Mermaid case,
    // which needs the normal MathJax build, has to come first. Its valid $x$ shows that one
    // library's failure adds no error from the other.
    const std::vector<Case> cases{
        {QStringLiteral("<div class=\"mermaid\">\ngraph TD\n  A[Start --> \n</div>\n\n$x$"), QStringLiteral("Mermaid: "), false},
        {QStringLiteral("$\\color{red}{x}$"), QStringLiteral("MathJax: "), true},
    };
    for (const auto &c : cases) {
        if (c.smallMathJax) {
            // QFile::copy does not overwrite an existing file and would return false, so the full
            // build is removed first.
            QFile::remove(bundle.filePath(QStringLiteral("mathjax-tex-svg.js")));
            ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/node_modules/mathjax/es5/tex-svg.js"),
                                    bundle.filePath(QStringLiteral("mathjax-tex-svg.js"))));
            setCoreResourceBundleForTesting(bundle.path());
        }
        // The page is rendered after the swap, so that it is built with the smaller library.
        LoadedPage loaded(page(c.body, RenderCustomization::none()), folder());
        const QJsonObject state = loaded.renderState();
        EXPECT_EQ(state.value(QStringLiteral("status")).toString(), QStringLiteral("failed")) << c.body.toStdString();
        const QJsonArray errors = state.value(QStringLiteral("errors")).toArray();
        // Fatal, because the lines below read the first entry.
        ASSERT_EQ(errors.size(), 1) << c.body.toStdString();
        EXPECT_TRUE(errors[0].toString().startsWith(c.error)) << errors[0].toString().toStdString();
        // Longer than the bare prefix: the library's own message must follow it.
        EXPECT_GT(errors[0].toString().size(), c.error.size());
        // The attribute on the root element and the state object report the status separately, so
        // both are checked to agree.
        EXPECT_EQ(loaded.eval(QStringLiteral("document.documentElement.getAttribute('data-nubrell-render-status')")).toString(),
                  QStringLiteral("failed"));
    }
}

} // namespace
