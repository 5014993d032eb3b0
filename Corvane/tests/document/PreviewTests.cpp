/*
 * Drives the Markdown preview inside a real window and checks what the loaded page reports through
 * scripts, signals and fakes. PreviewTest hosts a bare preview controller and renders text into it
 * directly, while SplitTypingTest hosts the editor and preview together and types keys. Rendering
 * and loading are asynchronous, so a test starts an update, then polls with waitUntil until the
 * page shows the expected state. Checks that something does not happen use a short wait that must
 * time out. The extension registry is shared by the whole process, so both fixtures reset it
 * before and after each test.
 */
#include "FrameSort.h"
#include "NubrellExtensionRegistry.h"
#include "PageRenderService.h"
#include "RenderCustomizationProviding.h"
#include "TestProvider.h"
#include "WebTestSupport.h"
#include "WidgetTestSupport.h"
#include "document/PreviewWebViewController.h"
#include "document/SourceTextView.h"
#include "document/SplitPreviewViewController.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeSystemBeep.h"
#include "foundation/CorvaneError.h"
#include "tests/support/DocumentTestServices.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"

#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

// GoogleTest finds this printer by argument-dependent lookup, which is why it stands outside the
// unnamed namespace below. A failed heading comparison then prints values such as {intro, Intro,
// 2} instead of raw bytes.
inline void PrintTo(const ReaderHeading &h, std::ostream *os) {
    *os << '{' << h.id.toStdString() << ", " << h.title.toStdString() << ", " << h.level << '}';
}

using TestSupport::runScript;
using TestSupport::waitUntil;

namespace {

class PreviewTest : public ::testing::Test {
protected:
    // The fakes must be put into the services before the controller is built from them. The test
    // keeps its own shared pointers, so it can answer alerts and count beeps later.
    void SetUp() override {
        NubrellExtensionRegistry::reset();
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        DocumentServices services = TestSupport::documentServices();
        services.beep = beep;
        services.alerts = alerts;
        // The window is the Qt parent and deletes the preview, so the fixture holds a plain
        // pointer and never frees it.
        preview = new PreviewWebViewController(services, &window);
        layout->addWidget(preview);
        // Each report is stored as a list of its own. Tests can thus tell one report without
        // headings from no report at all.
        preview->onHeadingsChange = [this](const QList<ReaderHeading> &h) { reported.append(h); };
        window.show();
    }
    // Providers installed by a test would otherwise still be registered when the next test starts.
    void TearDown() override { NubrellExtensionRegistry::reset(); }

    // New pages loaded (an update that only replaces the article loads none).
    quint64 loads() const { return preview->page()->loader()->mapping().generation(); }
    // Renders and waits until the update is shown and the page's scripts have settled.
    void renderAndWait(const QString &markdown) {
        // The counter is declared before the context, so the context is destroyed first and ends
        // the connection. A later pageLoaded signal can then no longer write to a counter that is
        // gone.
        int shown = 0;
        QObject context;
        QObject::connect(preview, &PreviewWebViewController::pageLoaded, &context, [&] { ++shown; });
        preview->render(markdown);
        // A failed ASSERT returns from this helper only; the calling test continues with its next
        // statement.
        ASSERT_TRUE(waitUntil([&] { return shown > 0; }));
        // The signal alone is not enough, because the page's scripts may still be at work. Any
        // status other than 'rendering' ends this wait, not just 'ready'.
        ASSERT_TRUE(TestSupport::waitForScript(preview->page(), QStringLiteral("window.__nubrellRenderState.status !== 'rendering'")));
    }
    // innerText gives the text as displayed, without Markdown marks or tags, so it can be compared
    // with plain strings.
    QString pageText() const {
        return runScript(preview->page(), QStringLiteral("document.querySelector('article').innerText")).toString();
    }

    std::shared_ptr<Platform::FakeSystemBeep> beep = std::make_shared<Platform::FakeSystemBeep>();
    std::shared_ptr<Platform::FakeAlerts> alerts = std::make_shared<Platform::FakeAlerts>();
    QWidget window;
    PreviewWebViewController *preview = nullptr;
    QList<QList<ReaderHeading>> reported;
};

TEST_F(PreviewTest, EditsWithinThePauseLoadOnePageFromTheLastText) {
    int textReads = 0;
    const QStringList texts{QStringLiteral("first edit"), QStringLiteral("second edit"), QStringLiteral("third edit")};
    for (int i = 0; i < texts.size(); ++i) {
        // The timers fire at about 0, 50 and 100 ms, after the loop has ended, so each one carries
        // its own copy of the text. The render call gets a function instead of a string, which
        // lets the test count when the text is really fetched.
        QTimer::singleShot(50 * i, preview, [this, &textReads, text = texts[i]] {
            preview->render([&textReads, text] {
                ++textReads;
                return text;
            });
        });
    }
    ASSERT_TRUE(waitUntil([&] { return loads() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return pageText().contains(QStringLiteral("third edit")); }));
    // Nothing else arrives later: the earlier renders were cancelled before they read the text.
    EXPECT_FALSE(waitUntil([&] { return loads() > 1; }, std::chrono::milliseconds(500)));
    // Three renders were requested and one read is allowed: a cancelled render must not even ask
    // for its text, which could be costly for a large document.
    EXPECT_EQ(textReads, 1);
}

TEST_F(PreviewTest, TheFirstProviderCustomizesAndAThrowingOneFallsBackToNone) {
    // In both cases with providers, the second has the opposite flag from the first, so the
    // outcome shows which one was used: false then true gives the theme, true then false gives
    // none.
    struct Case {
        const char *name;
        std::vector<std::shared_ptr<TestProvider>> providers;
        bool themed;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"working", {std::make_shared<TestProvider>(false), std::make_shared<TestProvider>(true)}, true},
        {"throwing", {std::make_shared<TestProvider>(true), std::make_shared<TestProvider>(false)}, false},
    };
    // Set before rendering, because the provider's context is expected to carry this URL.
    preview->sourceURL = QUrl::fromLocalFile(QStringLiteral("/notes/Plan.md"));
    for (const Case &c : cases) {
        // There is no reset between cases. The later expectations hold only if installing replaces
        // the providers of the case before.
        NubrellExtensionRegistry::install({c.providers.begin(), c.providers.end()}, {});
        // The case name is part of the text, so a page left from the previous case cannot satisfy
        // the check.
        renderAndWait(QStringLiteral("Text of %1").arg(QLatin1String(c.name)));
        EXPECT_EQ(pageText(), QStringLiteral("Text of %1").arg(QLatin1String(c.name))) << c.name;
        const QString classes = runScript(preview->page(), QStringLiteral("document.querySelector('article').className")).toString();
        EXPECT_EQ(classes.contains(QStringLiteral("theme-test")), c.themed) << c.name << classes.toStdString();
        // The reader typography is there in every case.
        EXPECT_TRUE(classes.contains(QStringLiteral("markdown-body"))) << c.name;
        // Both index 0 and index 1 are read below, so a new case needs either no providers or at
        // least two.
        if (!c.providers.empty()) {
            ASSERT_EQ(c.providers[0]->contexts.size(), 1u) << c.name;
            EXPECT_EQ(c.providers[0]->contexts[0],
                      RenderContext(preview->sourceURL, QStringLiteral("Preview"), RenderPurpose::appPreview));
            // Holds for the throwing case too: after the first provider fails, the second is not
            // tried, and the page is rendered without customization.
            EXPECT_TRUE(c.providers[1]->contexts.empty()) << c.name;
        }
    }
}

TEST_F(PreviewTest, HeadingsOfEachPageAreReported) {
    struct Case {
        const char *name;
        QString markdown;
        QList<ReaderHeading> headings;
    };
    // The first case shows that only the opening level 1 heading is left out: "Title" is missing,
    // while "Later", also level 1, stays in the list.
    const Case cases[] = {
        {"firstH1Dropped", QStringLiteral("# Title\n\n## Intro\n\n### Deep\n\n# Later\n"),
         {{"intro", "Intro", 2}, {"deep", "Deep", 3}, {"later", "Later", 1}}},
        {"startsWithH2", QStringLiteral("## First\n\ntext\n"), {{"first", "First", 2}}},
        {"noHeadings", QStringLiteral("just text\n"), {}},
    };
    for (const Case &c : cases) {
        // Cleared before rendering, so that the count below covers this page alone.
        reported.clear();
        renderAndWait(c.markdown);
        // Waits for a report, not for a heading. The last case must still deliver one report,
        // holding an empty list.
        ASSERT_TRUE(waitUntil([&] { return !reported.isEmpty(); })) << c.name;
        EXPECT_EQ(reported.size(), 1) << c.name;
        EXPECT_EQ(reported.back(), c.headings) << c.name;
    }
}

TEST_F(PreviewTest, HeadingsOfASupersededLoadAreNeverReported) {
    QObject context;
    bool superseded = false;
    int shown = 0;
    QObject::connect(preview, &PreviewWebViewController::pageLoaded, &context, [&] { ++shown; });
    // As soon as the first page starts loading, a newer edit arrives.
    QObject::connect(preview->page(), &QWebEnginePage::loadStarted, &context, [&] {
        // The newer render starts a load as well and brings this handler back. The flag, set
        // before that render, keeps it from starting another one each time.
        if (superseded)
            return;
        superseded = true;
        preview->render(QStringLiteral("## Newer\n"));
    });
    preview->render(QStringLiteral("## Older\n"));
    ASSERT_TRUE(waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_FALSE(waitUntil([&] { return reported.size() > 1; }, std::chrono::milliseconds(300)));
    // Both loads end in pageLoaded, yet one headings report is expected, so the signal count and
    // the report count differ on purpose.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(reported, (QList<QList<ReaderHeading>>{{{"newer", "Newer", 2}}}));
}

// Each entry ends in a newline and the join adds another, which makes the blank line between
// paragraphs. The tail follows a single newline: "1" continues paragraph 200, while a tail that
// begins with a newline starts a new paragraph.
QString longDocument(const QString &tail) {
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines.append(QStringLiteral("Paragraph %1 with enough words to fill a line of the page.\n").arg(i));
    return lines.join(QLatin1Char('\n')) + tail;
}

TEST_F(PreviewTest, ARerenderOfTheSameDocumentKeepsTheReadingPosition) {
    const QString scrollY = QStringLiteral("window.scrollY");
    // Takes the paragraph under a point near the top left corner, or empty text when no paragraph
    // lies there.
    const QString topParagraph = QStringLiteral(
        "document.elementFromPoint(20, 5).closest('p') ? document.elementFromPoint(20, 5).closest('p').textContent : ''");
    // Counts on through both zooms, so the six renders use the numbers 1 to 6 and no two texts are
    // equal.
    int edit = 0;
    // At the reading zooms too: the position is kept in the page's own units.
    for (double zoom : {1.0, 1.5}) {
        preview->webView()->setZoomFactor(zoom);
        // The same URL for this render and the next marks them as one document. The second zoom
        // pass also has to return here from Other.md.
        preview->sourceURL = QUrl::fromLocalFile(QStringLiteral("/notes/Long.md"));
        renderAndWait(longDocument(QString::number(++edit)));
        runScript(preview->page(), QStringLiteral("window.scrollTo(0, 1500)"));
        ASSERT_TRUE(waitUntil([&] { return qAbs(runScript(preview->page(), scrollY).toDouble() - 1500) < 1; }));
        // The page object learns of scrolling separately from the script, so the test also waits
        // until its position has left zero before it renders again.
        ASSERT_TRUE(waitUntil([&] { return preview->page()->scrollPosition().y() > 0; }));
        const QString topBefore = runScript(preview->page(), topParagraph).toString();

        // An edit below the view.
        renderAndWait(longDocument(QStringLiteral("\nA new last paragraph %1.\n").arg(++edit)));
        // Polled, since the position may be restored only after the update is shown. The tolerance
        // of one unit allows for fractional scroll values.
        ASSERT_TRUE(waitUntil([&] { return qAbs(runScript(preview->page(), scrollY).toDouble() - 1500) < 1; }))
            << zoom << ": at " << runScript(preview->page(), scrollY).toDouble();
        EXPECT_EQ(runScript(preview->page(), topParagraph).toString(), topBefore) << zoom;

        // Another document starts at the top.
        preview->sourceURL = QUrl::fromLocalFile(QStringLiteral("/notes/Other.md"));
        renderAndWait(longDocument(QString::number(++edit)));
        EXPECT_EQ(runScript(preview->page(), scrollY).toDouble(), 0.0) << zoom;
    }
}

TEST_F(PreviewTest, AnAppearanceChangeRendersThePageAgainInIt) {
    // The forced appearance is a local object that stays in place until the test ends.
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    preview->setAppearance(Platform::PageAppearance::light);
    renderAndWait(QStringLiteral("Some text\n"));
    const QString background = QStringLiteral("getComputedStyle(document.body).backgroundColor");
    // The light colour is read from the page as a baseline, so the test does not depend on the
    // exact colours of the style sheet.
    const QString light = runScript(preview->page(), background).toString();
    // No render call follows: the preview has to notice the change and load the page again by
    // itself.
    forced.set(Platform::PageAppearance::dark);
    // The new page, in the new scheme, with the same text.
    ASSERT_TRUE(waitUntil([&] {
        // One load for the text and one for the appearance make two. The count comes first, so no
        // script runs until the second load has begun.
        return loads() == 2 && runScript(preview->page(), background).toString() != light &&
               pageText() == QStringLiteral("Some text");
    }));
    EXPECT_EQ(preview->appearance(), Platform::PageAppearance::dark);
}

TEST_F(PreviewTest, FindSearchesThePageAndBeepsWithoutMatch) {
    renderAndWait(QStringLiteral("Alpha and beta\n"));
    struct Case {
        int button; // 0 Find, 1 Cancel
        QString text;
        int beeps;
    };
    int finished = 0;
    QObject context;
    QObject::connect(preview->page(), &QWebEnginePage::findTextFinished, &context, [&] { ++finished; });
    int expected = 0;
    // "BETA" must find "beta", so the search ignores case. Cancel and an empty text must not
    // search at all, and the expected beep total runs 0, 1, 1, 1.
    for (const Case &c : {Case{0, QStringLiteral("BETA"), 0}, Case{0, QStringLiteral("gamma"), 1},
                          Case{1, QStringLiteral("beta"), 0}, Case{0, QString(), 0}}) {
        // Taken before the panel opens, so that only an answer to this search counts.
        const int before = finished;
        preview->showFindPanel();
        ASSERT_TRUE(alerts->answer(c.button, c.text));
        expected += c.beeps;
        const bool searches = c.button == 0 && !c.text.isEmpty();
        // When a search is due, the 20 seconds are just an upper limit. Otherwise the wait has to
        // run out after 300 ms, and its false result matches the expected false.
        EXPECT_EQ(waitUntil([&] { return finished > before; }, std::chrono::milliseconds(searches ? 20000 : 300)), searches);
        // The beep comes with the search's answer.
        waitUntil([&] { return beep->count() == expected; }, std::chrono::milliseconds(searches ? 2000 : 0));
        EXPECT_EQ(beep->count(), expected) << c.text.toStdString();
    }
    const auto &shown = alerts->shown();
    // All four panels are recorded, including the cancelled one and the one answered with empty
    // text.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].request.messageText, QStringLiteral("Find in Markdown"));
    ASSERT_TRUE(shown[0].request.textField);
    EXPECT_EQ(shown[0].request.textField->placeholder, QStringLiteral("Find text"));
    EXPECT_EQ(shown[0].request.textField->size, QSize(280, 26));
    EXPECT_EQ(shown[0].request.modality, Platform::AlertRequest::Modality::sheet);
    EXPECT_EQ(shown[0].parent->window(), &window);
}

TEST_F(PreviewTest, RelativeReferencesResolveInTheBaseFolder) {
    TestSupport::ScratchDir dir;
    preview->baseURL = QUrl::fromLocalFile(dir.path());
    renderAndWait(QStringLiteral("[next](other.md)\n"));
    // The selector matches the attribute as written in the Markdown, while the href property
    // returns the address resolved against the page's base. Comparing only the end leaves the
    // scheme out of the check.
    const QString href = runScript(preview->page(), QStringLiteral("document.querySelector('article a[href=\"other.md\"]').href")).toString();
    EXPECT_TRUE(href.endsWith(dir.path() + QStringLiteral("/other.md"))) << href.toStdString();
}

TEST_F(PreviewTest, AnAppearanceChangeDuringAPendingEditShowsTheNewestText) {
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    preview->setAppearance(Platform::PageAppearance::light);
    renderAndWait(QStringLiteral("Older text\n"));
    preview->render(QStringLiteral("Newest text\n"));
    // Comes directly after the render call, without a wait, so the edit is still pending when the
    // appearance changes.
    forced.set(Platform::PageAppearance::dark);
    // Read from the page itself, so the newest text counts only once it stands in a dark page.
    const QString dark = QStringLiteral("document.querySelector('meta[name=color-scheme]').content === 'dark'");
    ASSERT_TRUE(waitUntil([&] { return pageText() == QStringLiteral("Newest text") && runScript(preview->page(), dark).toBool(); }))
        << pageText().toStdString();
    // Nothing older follows.
    EXPECT_FALSE(waitUntil([&] { return pageText() != QStringLiteral("Newest text"); }, std::chrono::milliseconds(600)));
}

// An edit of the document keeps showing a whole article from the edit until the update is ready:
// the one before or the one after, never a blank page or one still being drawn (text not laid
// out yet, a formula in its source form, a diagram not drawn yet).
TEST_F(PreviewTest, AnEditShowsNoBlankOrPartlyDrawnFrame) {
    struct Case {
        const char *name;
        QString before, after;
    };
    QString large;
    // Size counts UTF-16 units, so the text has at least 307,200 of them. The edit adds just one
    // short line at its end.
    while (large.size() < 300 * 1024)
        large += QStringLiteral("A paragraph of *prose* with `code` and a [link](x.md) to fill the page, line after line.\n\n");
    // Holds what is drawn in separate steps: a diagram, a formula in each of two notations, and a
    // code block.
    const QString drawn = QStringLiteral("```mermaid\ngraph TD\n  A[Edit] --> B[Ready]\n```\n\nSo $$E=mc^2$$ and \\(x^2\\).\n\n"
                                         "```c\nint main(void) { return 0; }\n```\n\n");
    const Case cases[] = {
        {"a large document", QStringLiteral("# Large\n\n") + large, QStringLiteral("# Large\n\n") + large + QStringLiteral("The end.\n")},
        {"a diagram, formulas and code arrive", QStringLiteral("# Short\n\nSome text.\n"),
         QStringLiteral("# Short\n\n") + drawn + QStringLiteral("Some text.\n")},
    };
    // One URL for all renders, so the second render in each case is an edit of the open document
    // and not a switch to another.
    preview->sourceURL = QUrl::fromLocalFile(QStringLiteral("/notes/Frames.md"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        renderAndWait(c.before);
        int shown = 0;
        QObject context;
        QObject::connect(preview, &PreviewWebViewController::pageLoaded, &context, [&] { ++shown; });
        // The render is started from inside the watcher, so frames are observed from the very
        // beginning of the update. The end condition needs the new pageLoaded signal first,
        // because the old page may already have the status 'ready'.
        const TestSupport::FrameCount frames = TestSupport::watchFrames(
            preview->webView(), [&] { preview->render(c.after); },
            [&] { return shown > 0 && runScript(preview->page(), QStringLiteral("window.__nubrellRenderState.status")) == QStringLiteral("ready"); });
        // Without this check, a run that captured no frames would pass the two zero counts below.
        EXPECT_GT(frames.frames, 0);
        EXPECT_EQ(frames.blank, 0) << "of " << frames.frames;
        EXPECT_EQ(frames.partial, 0) << "of " << frames.frames;
        TestSupport::grab(*preview->webView(), QString::fromLatin1(c.name));
    }
}

// Edits arriving every 300 ms into a document whose render takes longer than that: one render
// runs, the newest edit waits, and the last one is what the preview ends on.
TEST_F(PreviewTest, TypingIntoAnEightMegabyteDocumentKeepsOneRenderRunning) {
    QString big;
    const QString paragraph = QStringLiteral("A paragraph of *prose* with `code` and a [link](x.md) to fill the page.\n\n");
    // The loop may overshoot the limit by less than one paragraph, which is shorter than the 100
    // extra units reserved.
    big.reserve(8 * 1024 * 1024 + 100);
    while (big.size() < 8 * 1024 * 1024)
        big += paragraph;
    int most = 0;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    // Keeps the highest number of renders seen at once. The samples are taken on this thread's
    // event loop, so they are collected while the wait below runs it.
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] { most = std::max(most, PageRenderService::rendersRunning()); });
    sampler.start(1);
    constexpr int edits = 6;
    for (int i = 0; i < edits; ++i)
        QTimer::singleShot(300 * i, preview, [this, &big, i] { preview->render(big + QStringLiteral("Edit number %1.\n").arg(i)); });
    // Fetches only the last paragraph, so that polling does not copy the text of the whole article
    // out of the page every time.
    const QString last = QStringLiteral("(function(){var p=document.querySelector('article').lastElementChild;"
                                        "return p ? p.textContent : '';})()");
    // The edits are numbered from 0 and start at 0 to 1500 ms, so the sixth and last is "Edit
    // number 5."
    ASSERT_TRUE(waitUntil([&] { return runScript(preview->page(), last).toString() == QStringLiteral("Edit number %1.").arg(edits - 1); },
                          std::chrono::seconds(120)));
    // Checks both sides: 2 would mean overlapping renders, and 0 would mean that the sampler saw
    // none.
    EXPECT_EQ(most, 1);
}

// Typing in Split mode at an ordinary pace, below the part of the page being read: the preview
// keeps that paragraph at its top, whatever page is still loading when the next edit arrives.
class SplitTypingTest : public ::testing::Test {
protected:
    void SetUp() override {
        NubrellExtensionRegistry::reset();
        window.resize(1200, 700);
        auto *layout = new QVBoxLayout(&window);
        split = new SplitPreviewViewController(TestSupport::documentServices(), &window);
        layout->addWidget(split);
        window.show();
        split->setMode(ReaderMode::split, false);
    }
    void TearDown() override { NubrellExtensionRegistry::reset(); }

    // Asks the split controller for its preview page on every call instead of keeping a pointer to
    // it.
    QVariant js(const QString &script) { return runScript(split->previewVC()->page(), script); }

    QWidget window;
    SplitPreviewViewController *split = nullptr;
};

TEST_F(SplitTypingTest, TypingWithShortPausesKeepsTheReadParagraphAtTheTop) {
    // The first paragraph still in sight at the top of the page.
    const QString topParagraph = QStringLiteral(
        "(function(){var p=Array.from(document.querySelectorAll('article p'))"
        ".find(function(p){return p.getBoundingClientRect().bottom>0;});return p?p.textContent:'';})()");
    // While a page loads, the state object may not exist yet. The first half then gives a false
    // value instead of a script error.
    const QString ready = QStringLiteral("window.__nubrellRenderState && window.__nubrellRenderState.status !== 'rendering'");
    for (double zoom : {1.0, 1.5}) {
        // Two zooms and three pauses make six rounds in the same window, so each round sets the
        // text, zoom and scroll position anew.
        for (int pauseMs : {200, 250, 400}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", pause " << pauseMs);
            PreviewWebViewController *preview = split->previewVC();
            preview->webView()->setZoomFactor(zoom);
            // With code and a formula the page carries its libraries, and loads take longer than a pause.
            split->editorVC()->setText(longDocument(QStringLiteral("\n```c\nint x;\n```\n\nSo $E=mc^2$.\n\nThe end.")));
            // As the window does once it has filled the editor.
            preview->render(split->editorVC()->text());
            ASSERT_TRUE(waitUntil([&] { return js(QStringLiteral("document.body ? document.body.innerText : ''")).toString().contains(QStringLiteral("The end.")) && js(ready).toBool(); }));
            js(QStringLiteral("window.scrollTo(0, 1500)"));
            // The page object reports zoomed units: at zoom 1.5, a script position of 1500 appears
            // as 2250, and the division brings it back.
            ASSERT_TRUE(waitUntil([&] { return qAbs(preview->page()->scrollPosition().y() / zoom - 1500) < 1; }));
            const QString before = js(topParagraph).toString();
            // The script returns empty text when it finds no paragraph, and two empty results
            // would compare as equal at the end.
            ASSERT_FALSE(before.isEmpty());

            SourceTextView *text = split->editorVC()->textView();
            // The text ends without a newline, so keys typed at its end turn "The end." into "The
            // end.more", which the wait below looks for.
            text->moveCursor(QTextCursor::End);
            const QString typed = QStringLiteral("more");
            // Each key after the pause, never waiting for a page to load.
            int keys = 0;
            // With a pause of 400 ms the four keys come at about 0, 400, 800 and 1200 ms. The
            // timers write to the local key count, so the round must wait for all four before it
            // ends.
            for (int i = 0; i < typed.size(); ++i)
                QTimer::singleShot(pauseMs * i, text, [text, c = typed.at(i), &keys] {
                    // Real key events make the editor report the edit itself; the test does not
                    // call render again after typing starts.
                    QTest::keyClick(text, c.toLatin1());
                    ++keys;
                });
            ASSERT_TRUE(waitUntil([&] { return keys == typed.size(); }));
            ASSERT_TRUE(waitUntil([&] { return js(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("The end.more")) && js(ready).toBool(); }));
            // Restored on the page that is shown now.
            ASSERT_TRUE(waitUntil([&] { return js(topParagraph).toString() == before; }, std::chrono::seconds(3)))
                << "at " << js(QStringLiteral("window.scrollY")).toDouble() << ": " << js(topParagraph).toString().toStdString();
        }
    }
}

} // namespace
