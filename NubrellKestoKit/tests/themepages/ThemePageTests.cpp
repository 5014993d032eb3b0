/*
 * Renders Markdown to HTML with a theme's customization, shows it in a live web view and checks
 * the styles and sizes the browser computed. The three parameterized suites share one path: await
 * the customization, render, call load, run a measuring script in the page and compare the values
 * it returns. One suite takes a fixed document through several surfaces, one compares token
 * colours between light and dark, and one opens documents from the test data folder. A page may be
 * measured only after load has returned non-null, because diagrams and highlighting appear only
 * once its scripts have run. Two suites end by handing the view to keepShot, which does nothing
 * unless an environment variable names a folder.
 */
#include "CorvaneTypography.h"
#include "MarkdownRenderer.h"
#include "TestSupport.h"
#include "WebTestSupport.h"
#include "themes/KestoThemeIdentifier.h"
#include "themes/ThemeCustomizationProvider.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"
#include "web/PageProfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineView>

#include <cmath>
#include <memory>

namespace {

// Headings of every level, plain and highlighted code, a sequence diagram, and lines that cannot
// break where a reader would (a long address, a wide table).
const char kDocument[] = R"MD(# Title of the page

The lead paragraph right after the title.

## Second level

### Third level

#### Fourth level

##### Fifth level

###### Sixth level

```
plain code block
```

```js
const highlighted = 1;
```

```python
print(f"Hello, {name}")  # a substitution inside a string
```

```diff
- a line taken out
+ a line put in
```

```markdown
Some *emphasis* and **strong** words
```

```mermaid
sequenceDiagram
    Alice->>Bob: Hello Bob, how are you?
    Bob-->>Alice: Fine, thanks
```

See https://example.com/aVeryLongAddressWithoutAnyPlaceToBreakItThatRunsOnAndOnPastTheEdgeOfTheColumnAndThenSomeMoreCharactersStill for more.

| Version | Change |
|---|---|
| 1.0.0-alpha.1+build.20240101T000000Z.abcdef0123456789abcdef0123456789 | Everything_was_renamed_to_a_single_identifier_that_never_breaks_anywhere |
)MD";

// What the page computes: heading sizes, weights and contrast with their ground, code sizes,
// diagram text height and whether anything reaches past the viewport.
const char kMeasure[] = R"JS((function () {
  function rgb(text) { var m = text.match(/[\d.]+/g).map(Number); return {r: m[0], g: m[1], b: m[2], a: m.length > 3 ? m[3] : 1}; }
  function luminance(c) {
    function lin(v) { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); }
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
  }
  function ground(el) {
    for (; el; el = el.parentElement) {
      var c = rgb(getComputedStyle(el).backgroundColor);
      if (c.a > 0) return c;
    }
    return {r: 255, g: 255, b: 255, a: 1};
  }
  var headings = [];
  for (var level = 1; level <= 6; level++) {
    var h = document.querySelector('article h' + level), s = getComputedStyle(h);
    var ink = luminance(rgb(s.color)), back = luminance(ground(h));
    headings.push({
      size: parseFloat(s.fontSize), weight: Number(s.fontWeight), family: s.fontFamily,
      synthesis: s.fontSynthesisWeight || '', contrast: (Math.max(ink, back) + 0.05) / (Math.min(ink, back) + 0.05)
    });
  }
  var texts = document.querySelectorAll('.mermaid svg text'), smallest = 1e9;
  for (var i = 0; i < texts.length; i++) {
    var r = texts[i].getBoundingClientRect();
    if (r.height > 0) smallest = Math.min(smallest, r.height);
  }
  var message = document.querySelector('.mermaid svg .messageText'), messageContrast = 0;
  if (message) {
    var m = luminance(rgb(getComputedStyle(message).fill)), g = luminance(ground(document.querySelector('.mermaid')));
    messageContrast = (Math.max(m, g) + 0.05) / (Math.min(m, g) + 0.05);
  }
  // Every highlighted token against the ground it is drawn on: a token the theme leaves to the
  // highlighter's own light or dark colours must not vanish on the theme's code ground.
  var tokens = document.querySelectorAll('pre code.hljs [class^="hljs-"], pre code.hljs [class*=" hljs-"]'), faintest = 1e9, faintestToken = '';
  for (var t = 0; t < tokens.length; t++) {
    if (!tokens[t].textContent.trim()) continue;
    var tokenInk = luminance(rgb(getComputedStyle(tokens[t]).color)), tokenGround = luminance(ground(tokens[t]));
    var ratio = (Math.max(tokenInk, tokenGround) + 0.05) / (Math.min(tokenInk, tokenGround) + 0.05);
    if (ratio < faintest) { faintest = ratio; faintestToken = tokens[t].className + ' "' + tokens[t].textContent + '"'; }
  }
  var root = document.scrollingElement;
  return {
    tokens: tokens.length, faintest: faintest, faintestToken: faintestToken,
    headings: headings,
    plainCode: parseFloat(getComputedStyle(document.querySelector('pre code:not(.hljs)')).fontSize),
    highlightedCode: parseFloat(getComputedStyle(document.querySelector('pre code.hljs')).fontSize),
    diagramTexts: texts.length, diagramText: smallest, messageContrast: messageContrast,
    overflow: root.scrollWidth - root.clientWidth
  };
})())JS";

// Shows `html` in `view` from `folder` and waits until it reports itself rendered; null when it never does.
QWebEnginePage *load(QWebEngineView &view, const QString &html, const QString &folder, Platform::PageAppearance appearance) {
    // The view is the page's parent, so the returned pointer is valid only while the caller's view
    // lives and must not be deleted separately.
    auto *page = new Platform::HardenedPage(Platform::PageProfile::shared(), &view);
    view.setPage(page);
    // A fixed size gives the overflow and diagram measurements the same viewport in every test.
    view.resize(1000, 800);
    view.show();
    // 0 means still loading, 1 loaded and -1 failed, so the wait below can end on either outcome.
    int loaded = 0;
    // Connected before the load starts, so that an early finish cannot be missed.
    QObject::connect(page->loader(), &Platform::PageLoader::pageLoadFinished, &view, [&loaded](bool ok) { loaded = ok ? 1 : -1; });
    page->loader()->load(html, folder, appearance);
    // A failed load ends the wait at once and is then rejected by the second test; only a page
    // that never finishes uses up the 30 seconds.
    if (!TestSupport::waitUntil([&] { return loaded != 0; }, std::chrono::seconds(30)) || loaded != 1)
        return nullptr;
    // A finished load only means the document has arrived. Until the page sets its state object,
    // the empty fallback makes status undefined, so the expression is false instead of throwing.
    if (!TestSupport::waitForScript(page, QStringLiteral("(window.__nubrellRenderState||{}).status==='ready'")))
        return nullptr;
    return page;
}

// Keeps what the view shows in the test-shot folder, when one is named, for a person to look at.
void keepShot(QWebEngineView &view, const QString &name) {
    // An unset variable reads as empty, so ordinary runs skip the grabbing and its wait.
    const QString folder = qEnvironmentVariable("CORVANE_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The view's picture lags the page by some frames: wait until it shows more than one colour
    // and two grabs in a row agree.
    QImage shot;
    // The result of the wait is ignored: if the picture has not settled after five seconds, the
    // last grab is saved anyway.
    TestSupport::waitUntil([&] {
        const QImage next = view.grab().toImage();
        bool painted = false;
        // Samples every eighth pixel in both directions against the top left one and stops at the
        // first difference. A picture of 1000 by 800 pixels needs at most 125 * 100 = 12500 reads.
        for (int y = 0; y < next.height() && !painted; y += 8)
            for (int x = 0; x < next.width() && !painted; x += 8)
                painted = next.pixel(x, y) != next.pixel(0, 0);
        // The first grab is compared with a null image and so never counts as settled; at least
        // two grabs are needed.
        const bool settled = painted && next == shot;
        // Must follow the comparison, otherwise each grab would be compared with itself.
        shot = next;
        return settled;
    }, std::chrono::seconds(5));
    shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString appearanceName(Platform::PageAppearance appearance) {
    return appearance == Platform::PageAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// Pairs a name for test and picture names with the function that adapts a theme's customization,
// so a surface can be an ordinary test parameter.
struct Surface {
    const char *name;
    RenderCustomization (*combine)(const RenderCustomization &);
};

// Passes the customization through unchanged, which lets the export surface be called in the same
// way as the others.
RenderCustomization alone(const RenderCustomization &c) { return c; }

const Surface kSurfaces[] = {
    {"reader", &CorvaneTypography::readerCustomization},
    {"pdf", &CorvaneTypography::pdfCustomization},
    {"export", &alone},
};

// The order of the tuple is relied on by the structured binding in the test and by the std::get
// indexes in the name generator; change them together.
class ThemePage : public testing::TestWithParam<std::tuple<KestoThemeIdentifier, Surface, Platform::PageAppearance>> {};

TEST_P(ThemePage, HeadingsDescendStayReadableAndNothingIsSquashedOrOverflows) {
    const auto [theme, surface, appearance] = GetParam();
    // The document is a string in memory, so there is no source address to give, here or to the
    // renderer.
    const RenderContext context(std::nullopt, QStringLiteral("Page"), RenderPurpose::appPreview);
    const RenderCustomization customization =
        surface.combine(TestSupport::await(ThemeCustomizationProvider(theme).customization(context)));
    const QString html = MarkdownRenderer::render(QString::fromUtf8(kDocument), QStringLiteral("Page"), customization, std::nullopt);

    QWebEngineView view;
    QWebEnginePage *page = load(view, html, QDir::tempPath(), appearance);
    // Fatal, because the script call below needs a page.
    ASSERT_TRUE(page);
    // The measurements cross from the page as one JSON string. If the script yields nothing,
    // parsing gives an empty object, and the heading count below fails instead of the later checks
    // reading default zeros.
    const QJsonObject seen =
        QJsonDocument::fromJson(TestSupport::runScript(page, QStringLiteral("JSON.stringify(%1)").arg(QString::fromUtf8(kMeasure))).toString().toUtf8())
            .object();
    const QJsonArray headings = seen.value(QStringLiteral("headings")).toArray();
    ASSERT_EQ(headings.size(), 6);
    for (int level = 0; level < 6; ++level) {
        const QJsonObject h = headings[level].toObject();
        SCOPED_TRACE(testing::Message() << "h" << level + 1 << " " << h.value(QStringLiteral("family")).toString().toStdString());
        // Strictly descending: two neighbouring levels of equal size fail. The first level has
        // nothing above it to compare with.
        if (level > 0) {
            EXPECT_GT(headings[level - 1].toObject().value(QStringLiteral("size")).toDouble(), h.value(QStringLiteral("size")).toDouble());
        }
        // The embedded serif has one weight; any other face may be asked for bold only where
        // drawing a missing weight is switched off.
        if (h.value(QStringLiteral("family")).toString().startsWith(QStringLiteral("\"Instrument Serif\""))) {
            EXPECT_EQ(h.value(QStringLiteral("weight")).toInt(), 400);
        } else if (h.value(QStringLiteral("weight")).toInt() > 400) {
            // The script reports an empty string when the browser has no such property, so a bold
            // heading fails in that case too.
            EXPECT_EQ(h.value(QStringLiteral("synthesis")).toString(), QStringLiteral("none"));
        }
        // The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances. Black on
        // white gives 1.05 / 0.05 = 21, while #777777 on white gives 1.05 / 0.234, about 4.48, and
        // just fails.
        EXPECT_GE(h.value(QStringLiteral("contrast")).toDouble(), 4.5);
    }
    // Catches a style that scales only one of the two kinds of block.
    EXPECT_EQ(seen.value(QStringLiteral("plainCode")).toDouble(), seen.value(QStringLiteral("highlightedCode")).toDouble());
    // Guards the next check: with no tokens the faintest ratio would stay at its starting value of
    // 1e9 and pass.
    EXPECT_GE(seen.value(QStringLiteral("tokens")).toInt(), 6);
    EXPECT_GE(seen.value(QStringLiteral("faintest")).toDouble(), 4.5) << seen.value(QStringLiteral("faintestToken")).toString().toStdString();
    // Guards the height check in the same way, since the smallest height also starts at 1e9.
    EXPECT_GT(seen.value(QStringLiteral("diagramTexts")).toInt(), 0);
    // The height is that of the box on screen, after the drawing has been scaled to fit. A label
    // 18 pixels high in a diagram shrunk to half measures 9 and fails.
    EXPECT_GE(seen.value(QStringLiteral("diagramText")).toDouble(), 10.0);
    // Diagrams are drawn for the theme's ground, not the system's appearance.
    EXPECT_GE(seen.value(QStringLiteral("messageContrast")).toDouble(), 4.5);
    // A table reaching 40 pixels past the visible width gives 40 here; a page that fits gives 0.
    EXPECT_LE(seen.value(QStringLiteral("overflow")).toDouble(), 0.0);

    // The checks above do not stop the test when they fail, so a page that failed them is still
    // pictured.
    keepShot(view, QStringLiteral("theme-%1-%2-%3").arg(KestoTheme::rawValue(theme), QString::fromLatin1(surface.name), appearanceName(appearance)));
}

// Three surfaces in two appearances make six tests for each theme.
INSTANTIATE_TEST_SUITE_P(
    Themes, ThemePage,
    testing::Combine(testing::ValuesIn(KestoTheme::allCases()), testing::ValuesIn(kSurfaces),
                     testing::Values(Platform::PageAppearance::light, Platform::PageAppearance::dark)),
    [](const auto &info) {
        QString name = KestoTheme::rawValue(std::get<0>(info.param)) + QLatin1Char('_') + QString::fromLatin1(std::get<1>(info.param).name) +
                       (std::get<2>(info.param) == Platform::PageAppearance::dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
        // GoogleTest allows only letters, digits and underscores in parameter names, so hyphens in
        // a theme's raw value have to go.
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

// A theme's palette wins on every page it styles: each highlighted token is drawn in the same
// colours whichever appearance the page was given (the highlighter's own sheets differ).
class ThemeCode : public testing::TestWithParam<KestoThemeIdentifier> {};

TEST_P(ThemeCode, TokensKeepTheThemesColoursInBothAppearances) {
    const RenderContext context(std::nullopt, QStringLiteral("Page"), RenderPurpose::appPreview);
    const RenderCustomization customization =
        CorvaneTypography::readerCustomization(TestSupport::await(ThemeCustomizationProvider(GetParam()).customization(context)));
    const QString html = MarkdownRenderer::render(QString::fromUtf8(kDocument), QStringLiteral("Page"), customization, std::nullopt);
    // Index 0 holds the light page's tokens and index 1 the dark page's.
    QStringList seen[2];
    for (Platform::PageAppearance appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        // A new view for each pass, so nothing from the light page carries over into the dark one.
        QWebEngineView view;
        QWebEnginePage *page = load(view, html, QDir::tempPath(), appearance);
        ASSERT_TRUE(page);
        // The comparison converts to 0 or 1 and picks the list. Entries record the token's own
        // background, not the ground inherited from its block.
        seen[appearance == Platform::PageAppearance::dark] = TestSupport::runScript(page, QStringLiteral(
            "Array.from(document.querySelectorAll('pre code.hljs [class^=\"hljs-\"], pre code.hljs [class*=\" hljs-\"]'))"
            ".map(function (e) { var s = getComputedStyle(e); return e.className + ' ' + s.color + ' on ' + s.backgroundColor; })"
            ".join('\\n')")).toString().split(QLatin1Char('\n'));
    }
    // Splitting an empty result still gives one empty entry, so two pages without tokens would
    // compare equal; the minimum rules that out.
    EXPECT_GE(seen[0].size(), 6);
    // Entries are in document order, so equality compares token with token.
    EXPECT_EQ(seen[0], seen[1]);
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeCode, testing::ValuesIn(KestoTheme::allCases()), [](const auto &info) {
    return KestoTheme::rawValue(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
});

// Documents of the kinds people keep (a README with badges and a missing logo, a changelog with
// long references, CJK and Arabic, notes with mathematics and a sequence diagram), opened in the
// live preview with each theme: headings keep their order, images that cannot load say what they
// were, mathematics is typeset, and nothing reaches past the window.
const char kDocumentMeasure[] = R"JS((function () {
  var sizes = [];
  for (var level = 1; level <= 6; level++) {
    var h = document.querySelector('article h' + level);
    sizes.push(h ? parseFloat(getComputedStyle(h).fontSize) : 0);
  }
  var broken = 0, alts = 0, images = document.querySelectorAll('article img');
  for (var i = 0; i < images.length; i++) {
    if (images[i].naturalWidth === 0) {
      broken++;
      var next = images[i].nextElementSibling;
      if (images[i].hidden && next && next.className === 'corvane-image-alt' && next.textContent === images[i].getAttribute('alt')) alts++;
    }
  }
  var root = document.scrollingElement;
  return {sizes: sizes, broken: broken, alts: alts, formulas: document.querySelectorAll('mjx-container').length,
          errors: document.querySelectorAll('[data-mml-node="merror"]').length,
          diagrams: document.querySelectorAll('.mermaid svg').length, overflow: root.scrollWidth - root.clientWidth};
})())JS";

// The first element is the base name of a Markdown file in the test data folder, and also selects
// the extra checks at the end of the test.
class ThemedDocument : public testing::TestWithParam<std::tuple<const char *, KestoThemeIdentifier, Platform::PageAppearance>> {};

TEST_P(ThemedDocument, ReadsRight) {
    const auto [name, theme, appearance] = GetParam();
    // The folder macro has to expand to a string literal, as it is joined to the rest of the path
    // at compile time.
    QFile file(QStringLiteral(CORVANE_TEST_DATA_DIR "/%1.md").arg(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Declared before the view, so it is destroyed after it and outlives the page loaded from it.
    TestSupport::ScratchDir dir;
    // The page is opened from a scratch copy, so relative image paths do not resolve against the
    // test data folder.
    const QUrl source = QUrl::fromLocalFile(dir.write(QStringLiteral("%1.md").arg(QLatin1String(name)), file.readAll()));
    const RenderContext context(source, QStringLiteral("Page"), RenderPurpose::appPreview);
    const RenderCustomization customization =
        CorvaneTypography::readerCustomization(TestSupport::await(ThemeCustomizationProvider(theme).customization(context)));
    const QString html = MarkdownRenderer::render(TestSupport::fileContents(source.toLocalFile()), QStringLiteral("Page"), customization, source);

    QWebEngineView view;
    QWebEnginePage *page = load(view, html, dir.path(), appearance);
    ASSERT_TRUE(page);
    const QJsonObject seen =
        QJsonDocument::fromJson(TestSupport::runScript(page, QStringLiteral("JSON.stringify(%1)").arg(QString::fromUtf8(kDocumentMeasure))).toString().toUtf8())
            .object();
    const QJsonArray sizes = seen.value(QStringLiteral("sizes")).toArray();
    // Larger than any real size, so the first heading found passes.
    double previous = 1e9;
    for (int level = 0; level < sizes.size(); ++level) {
        const double size = sizes[level].toDouble();
        // The script reports 0 for a level the document does not use. Sizes of 32, 24, 0, 18
        // compare 18 with 24, not with the gap.
        if (size == 0)
            continue;
        EXPECT_LT(size, previous) << "h" << level + 1;
        previous = size;
    }
    // An image counts as broken when its natural width is 0, and as described only when it is
    // hidden and the element right after it repeats its alt text. A document without broken images
    // passes with 0 on both sides.
    EXPECT_EQ(seen.value(QStringLiteral("alts")).toInt(), seen.value(QStringLiteral("broken")).toInt());
    // Formulas that could not be parsed are typeset as error nodes, so they would still count as
    // formulas below.
    EXPECT_EQ(seen.value(QStringLiteral("errors")).toInt(), 0);
    EXPECT_LE(seen.value(QStringLiteral("overflow")).toDouble(), 0.0);
    // Wrapping both sides compares the characters; comparing the raw pointers would not.
    if (QLatin1String(name) == QLatin1String("readme")) {
        EXPECT_EQ(seen.value(QStringLiteral("broken")).toInt(), 3); // two remote badges and the missing logo
    }
    if (QLatin1String(name) == QLatin1String("notes")) {
        EXPECT_GE(seen.value(QStringLiteral("formulas")).toInt(), 8);
        EXPECT_EQ(seen.value(QStringLiteral("diagrams")).toInt(), 1);
    }
    keepShot(view, QStringLiteral("document-%1-%2-%3").arg(QLatin1String(name), KestoTheme::rawValue(theme), appearanceName(appearance)));
}

// Three documents in two appearances make six tests for each theme.
INSTANTIATE_TEST_SUITE_P(
    Documents, ThemedDocument,
    testing::Combine(testing::Values("readme", "changelog", "notes"), testing::ValuesIn(KestoTheme::allCases()),
                     testing::Values(Platform::PageAppearance::light, Platform::PageAppearance::dark)),
    [](const auto &info) {
        QString name = QString::fromLatin1(std::get<0>(info.param)) + QLatin1Char('_') + KestoTheme::rawValue(std::get<1>(info.param)) +
                       QLatin1Char('_') + appearanceName(std::get<2>(info.param));
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace
