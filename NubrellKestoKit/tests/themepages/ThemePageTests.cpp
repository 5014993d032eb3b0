#include "CorvaneTypography.h"
#include "HardenedPage.h"
#include "KestoThemeIdentifier.h"
#include "MarkdownRenderer.h"
#include "PageLoader.h"
#include "PageProfile.h"
#include "TestSupport.h"
#include "ThemeCustomizationProvider.h"
#include "WebTestSupport.h"

#include <QDir>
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
  var root = document.scrollingElement;
  return {
    headings: headings,
    plainCode: parseFloat(getComputedStyle(document.querySelector('pre code:not(.hljs)')).fontSize),
    highlightedCode: parseFloat(getComputedStyle(document.querySelector('pre code.hljs')).fontSize),
    diagramTexts: texts.length, diagramText: smallest, messageContrast: messageContrast,
    overflow: root.scrollWidth - root.clientWidth
  };
})())JS";

struct Surface {
    const char *name;
    RenderCustomization (*combine)(const RenderCustomization &);
};

RenderCustomization alone(const RenderCustomization &c) { return c; }

const Surface kSurfaces[] = {
    {"reader", &CorvaneTypography::readerCustomization},
    {"pdf", &CorvaneTypography::pdfCustomization},
    {"export", &alone},
};

class ThemePage : public testing::TestWithParam<std::tuple<KestoThemeIdentifier, Surface, Platform::PageAppearance>> {};

TEST_P(ThemePage, HeadingsDescendStayReadableAndNothingIsSquashedOrOverflows) {
    const auto [theme, surface, appearance] = GetParam();
    const RenderContext context(std::nullopt, QStringLiteral("Page"), RenderPurpose::appPreview);
    const RenderCustomization customization =
        surface.combine(TestSupport::await(ThemeCustomizationProvider(theme).customization(context)));
    const QString html = MarkdownRenderer::render(QString::fromUtf8(kDocument), QStringLiteral("Page"), customization, std::nullopt);

    QWebEngineView view;
    auto *page = new Platform::HardenedPage(Platform::PageProfile::shared(), &view);
    view.setPage(page);
    view.resize(1000, 800);
    view.show();
    int loaded = 0;
    QObject::connect(page->loader(), &Platform::PageLoader::pageLoadFinished, &view, [&loaded](bool ok) { loaded = ok ? 1 : -1; });
    page->loader()->load(html, QDir::tempPath(), appearance);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return loaded != 0; }, std::chrono::seconds(30)));
    ASSERT_EQ(loaded, 1);
    ASSERT_TRUE(TestSupport::waitForScript(page, QStringLiteral("(window.__nubrellRenderState||{}).status==='ready'")));

    const QJsonObject seen =
        QJsonDocument::fromJson(TestSupport::runScript(page, QStringLiteral("JSON.stringify(%1)").arg(QString::fromUtf8(kMeasure))).toString().toUtf8())
            .object();
    const QJsonArray headings = seen.value(QStringLiteral("headings")).toArray();
    ASSERT_EQ(headings.size(), 6);
    for (int level = 0; level < 6; ++level) {
        const QJsonObject h = headings[level].toObject();
        SCOPED_TRACE(testing::Message() << "h" << level + 1 << " " << h.value(QStringLiteral("family")).toString().toStdString());
        if (level > 0) {
            EXPECT_GT(headings[level - 1].toObject().value(QStringLiteral("size")).toDouble(), h.value(QStringLiteral("size")).toDouble());
        }
        // The embedded serif has one weight; any other face may be asked for bold only where
        // drawing a missing weight is switched off.
        if (h.value(QStringLiteral("family")).toString().startsWith(QStringLiteral("\"Instrument Serif\""))) {
            EXPECT_EQ(h.value(QStringLiteral("weight")).toInt(), 400);
        } else if (h.value(QStringLiteral("weight")).toInt() > 400) {
            EXPECT_EQ(h.value(QStringLiteral("synthesis")).toString(), QStringLiteral("none"));
        }
        EXPECT_GE(h.value(QStringLiteral("contrast")).toDouble(), 4.5);
    }
    EXPECT_EQ(seen.value(QStringLiteral("plainCode")).toDouble(), seen.value(QStringLiteral("highlightedCode")).toDouble());
    EXPECT_GT(seen.value(QStringLiteral("diagramTexts")).toInt(), 0);
    EXPECT_GE(seen.value(QStringLiteral("diagramText")).toDouble(), 10.0);
    // Diagrams are drawn for the theme's ground, not the system's appearance.
    EXPECT_GE(seen.value(QStringLiteral("messageContrast")).toDouble(), 4.5);
    EXPECT_LE(seen.value(QStringLiteral("overflow")).toDouble(), 0.0);

    if (const QString folder = qEnvironmentVariable("CORVANE_TEST_SHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        // The view's picture lags the page by some frames: take the last one within a second.
        TestSupport::waitUntil([] { return false; }, std::chrono::seconds(1));
        view.grab().save(QStringLiteral("%1/theme-%2-%3-%4.png")
                             .arg(folder, KestoTheme::rawValue(theme), QString::fromLatin1(surface.name),
                                  appearance == Platform::PageAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Themes, ThemePage,
    testing::Combine(testing::ValuesIn(KestoTheme::allCases()), testing::ValuesIn(kSurfaces),
                     testing::Values(Platform::PageAppearance::light, Platform::PageAppearance::dark)),
    [](const auto &info) {
        QString name = KestoTheme::rawValue(std::get<0>(info.param)) + QLatin1Char('_') + QString::fromLatin1(std::get<1>(info.param).name) +
                       (std::get<2>(info.param) == Platform::PageAppearance::dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace
