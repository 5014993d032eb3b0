/*
 * Drives a render session through loading, waiting for the page's render state, and measuring,
 * mostly against a fake web page whose outcomes each test sets beforehand. The fake also counts
 * loads, stops and polls, so a test can check what the session did to the page as well as what it
 * returned. Failures arrive as exceptions out of await. The session's state carries over between
 * steps: a load comes before the wait for the render state, and a renderer crash makes later calls
 * fail too. The tests of the print style sheet use a real engine page or plain strings instead.
 */
#include "FakePdfWebPage.h"

#include "DecodingError.h"
#include "WebTestSupport.h"
#include "foundation/CancellationError.h"
#include "pdf/PDFExportError.h"
#include "pdf/PDFPageLayout.h"
#include "pdf/PDFRenderSession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>

using namespace std::chrono_literals;
using TestSupport::await;

namespace {

const PDFExportPreset kA4(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard);

// Short timings: every wait of the session ends in milliseconds.
PDFRenderSession::Timings fastTimings() {
    // Fields not set here keep their defaults. The tests that wait for a render state pass their
    // own limit to waitForRenderState, so for them the poll interval is the value that counts.
    PDFRenderSession::Timings timings;
    timings.navigationTimeout = 60ms;
    timings.renderStateTimeout = 120ms;
    timings.pollInterval = 5ms;
    return timings;
}

// The session owns the page, and page is only a borrowed pointer for setting up and inspecting the
// fake. It must not be used once the session is gone.
struct Fixture {
    FakePdfWebPage *page;
    std::unique_ptr<PDFRenderSession> session;
};

Fixture makeSession(PDFRenderSession::Timings timings = fastTimings()) {
    auto page = std::make_unique<FakePdfWebPage>();
    // The raw pointer has to be taken before the move below, which leaves the unique_ptr empty.
    FakePdfWebPage *raw = page.get();
    return Fixture{raw, std::make_unique<PDFRenderSession>(kA4, std::move(page), timings)};
}

// The session expects the state as JSON text in a string variant, the form in which a page script
// would hand it over. A variant of another type counts as no state yet.
QVariant state(const char *json) { return QVariant(QString::fromUtf8(json)); }

// Runs the call and hands back the export error it throws, so that callers can compare the value
// and not just the type. Another standard exception is reported and thrown on, which ends the
// calling test.
template <typename F>
PDFExportError expectExportError(F &&run) {
    try {
        run();
    } catch (const PDFExportError &error) {
        return error;
    } catch (const std::exception &other) {
        ADD_FAILURE() << "unexpected error: " << other.what();
        throw;
    }
    ADD_FAILURE() << "no error";
    // Something has to be returned after the failure is recorded. No caller in these tests expects
    // printFailed, so the caller's comparison fails as well.
    return PDFExportError::printFailed();
}

} // namespace

TEST(PdfExportErrorTest, DescriptionsAreTheFixedTexts) {
    struct Case {
        PDFExportError error;
        const char *text;
    };
    const Case cases[] = {
        {PDFExportError::asyncContentFailed({"unexpected", "local images"}),
         "PDF export stopped because rendering failed: unexpected, local images."},
        {PDFExportError::asyncContentFailed({"mermaid"}), "PDF export stopped because rendering failed: mermaid."},
        {PDFExportError::navigationFailed(), "The document could not be loaded for PDF export."},
        {PDFExportError::renderTimedOut(), "The document did not finish rendering before the PDF timeout."},
        {PDFExportError::printFailed(), "The PDF print operation failed."},
        {PDFExportError::invalidPDF(), "The generated file was not a valid PDF document."},
    };
    // The text is checked through both ways of reading it, because code that catches a plain
    // std::exception sees only what(). Several errors are joined with a comma and a blank, in the
    // order given.
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.text));
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

TEST(PdfExportErrorTest, EqualWhenSameCaseAndSameErrors) {
    EXPECT_EQ(PDFExportError::asyncContentFailed({"a", "b"}), PDFExportError::asyncContentFailed({"a", "b"}));
    // The order of the errors is part of the value, since it decides the order in the message.
    EXPECT_FALSE(PDFExportError::asyncContentFailed({"a", "b"}) == PDFExportError::asyncContentFailed({"b", "a"}));
    EXPECT_FALSE(PDFExportError::printFailed() == PDFExportError::invalidPDF());
    EXPECT_EQ(PDFExportError::renderTimedOut(), PDFExportError::renderTimedOut());
}

// The sheet as the engine reads it, not as it is spelled: a rule the engine drops (a typo, a
// wrong value) is missing here.
TEST(PrintStyleSheetTest, TheEngineReadsThePaperTheWhiteGroundAndTheWrappingCode) {
    // Walks the first style sheet and returns a JSON map from rule and property to value, with any
    // priority appended. Iterating a style yields longhand names, so a shorthand such as
    // background shows up under background-color. When two rules give the same key, the later one
    // overwrites the earlier.
    const char *read = R"JS((function () {
      const out = {};
      const note = (prefix, rule, property) => {
        out[prefix + ' ' + property] = rule.style.getPropertyValue(property) +
          (rule.style.getPropertyPriority(property) ? ' !' + rule.style.getPropertyPriority(property) : '');
      };
      for (const rule of document.styleSheets[0].cssRules) {
        if (rule instanceof CSSPageRule) {
          note('@page', rule, 'size');
          note('@page', rule, 'margin-top');
          note('@page', rule, 'margin-left');
        } else if (rule instanceof CSSMediaRule) {
          for (const inner of rule.cssRules)
            for (const property of inner.style)
              note('@media ' + rule.media.mediaText + ' ' + inner.selectorText, inner, property);
        } else {
          for (const property of rule.style)
            note(rule.selectorText, rule, property);
        }
      }
      return JSON.stringify(out);
    })())JS";
    const struct {
        PDFExportPreset::Paper paper;
        const char *size;
    } papers[] = {{PDFExportPreset::Paper::a4, "a4"}, {PDFExportPreset::Paper::usLetter, "letter"}};
    for (const auto &p : papers) {
        SCOPED_TRACE(p.size);
        QWebEnginePage page;
        // The spy has to exist before setHtml, or a quick loadFinished could be missed and the
        // wait would run out.
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.setHtml("<style>" + PDFRenderSession::printStyleSheet(p.paper) + "</style>");
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !loaded.isEmpty(); }));
        const QJsonObject rules = QJsonDocument::fromJson(TestSupport::runScript(&page, read).toString().toUtf8()).object();
        const std::pair<const char *, QString> expected[] = {
            {"@page size", QString::fromLatin1(p.size)},
            {"@page margin-top", "0px"},
            {"@page margin-left", "0px"},
            {"@media print html, body background-color", "white !important"},
            {"@media print .markdown-body max-width", "none"},
            {"@media print .markdown-body padding-left", "0px"},
            {".markdown-body pre, .markdown-body pre code white-space", "pre-wrap !important"},
            {".markdown-body pre, .markdown-body pre code overflow-wrap", "anywhere !important"},
        };
        // A rule missing from the map reads as an empty string, which matches no expected value,
        // so a dropped rule fails here with its key in the message.
        for (const auto &[key, value] : expected)
            EXPECT_EQ(rules.value(QLatin1String(key)).toString(), value) << key;
    }
}

// The sheet goes in front of the closing tag so that it comes last in its style element and wins
// over earlier rules of equal weight. Only the exact lower-case tag without blanks counts, and
// HTML without one is returned unchanged.
TEST(PrintStyleSheetTest, InsertedBeforeEveryExactStyleEnd) {
    const QString sheet = PDFRenderSession::printStyleSheet(PDFExportPreset::Paper::a4);
    const struct {
        QString html;
        QString expected;
    } cases[] = {
        {"<style>a{}</style><p>x</p><style>b{}</style>",
         "<style>a{}\n" + sheet + "\n</style><p>x</p><style>b{}\n" + sheet + "\n</style>"},
        {"<p>no styles</p>", "<p>no styles</p>"},
        {"<style>a{}</STYLE>", "<style>a{}</STYLE>"},
        {"<style>a{}</style >", "<style>a{}</style >"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PDFRenderSession::insertPrintStyleSheet(c.html, PDFExportPreset::Paper::a4), c.expected)
            << c.html.toStdString();
}

// The sizes are in PDF points, 72 to the inch: US Letter is 8.5 * 72 = 612 by 11 * 72 = 792.
TEST(PdfRenderSessionTest, PaperSizes) {
    EXPECT_EQ(PDFPageLayout::paperSize(PDFExportPreset::Paper::a4), QSizeF(595.28, 841.89));
    EXPECT_EQ(PDFPageLayout::paperSize(PDFExportPreset::Paper::usLetter), QSizeF(612, 792));
}

TEST(PdfRenderSessionNavigationTest, EndsByTheFirstOutcome) {
    const struct {
        FakePdfWebPage::LoadEnd end;
        std::optional<PDFExportError> error;
        // How often the session stops the page. Only the timeout leaves a load running that has to
        // be stopped; in the other cases the load has already ended by itself.
        int stops;
    } cases[] = {
        {FakePdfWebPage::LoadEnd::succeed, std::nullopt, 0},
        {FakePdfWebPage::LoadEnd::fail, PDFExportError::navigationFailed(), 0},
        {FakePdfWebPage::LoadEnd::terminate, PDFExportError::navigationFailed(), 0},
        {FakePdfWebPage::LoadEnd::never, PDFExportError::renderTimedOut(), 1},
    };
    for (const auto &c : cases) {
        Fixture f = makeSession();
        f.page->loadEnd = c.end;
        // A delay of 1 ms lies far below the navigation timeout of 60 ms, so the load's own end is
        // what the session sees, except in the case that never ends.
        f.page->loadDelayMs = 1;
        if (c.error) {
            EXPECT_EQ(expectExportError([&] { await(f.session->loadHTML("<p>x</p>", std::nullopt, {})); }), *c.error);
        } else {
            EXPECT_NO_THROW(await(f.session->loadHTML("<p>x</p>", QUrl("file:///docs/"), {})));
            EXPECT_EQ(f.page->loadedBaseURL, QUrl("file:///docs/"));
        }
        EXPECT_EQ(f.page->loads, 1);
        EXPECT_EQ(f.page->stops, c.stops);
    }
}

TEST(PdfRenderSessionNavigationTest, LaterEndsChangeNothing) {
    Fixture f = makeSession();
    f.page->loadEnd = FakePdfWebPage::LoadEnd::never;
    EXPECT_EQ(expectExportError([&] { await(f.session->loadHTML("<p>x</p>", std::nullopt, {})); }),
              PDFExportError::renderTimedOut());
    // A failure reported after the timeout, and a late success, are ignored.
    f.page->finishLoad(false);
    // Both late reports come after the session has already settled on the timeout. If the failure
    // were kept, the wait below would throw; if the timeout were handled again, the page would be
    // stopped twice.
    f.page->finishLoad(true);
    // Gives anything the late reports queued a chance to run before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.page->stops, 1);
    EXPECT_NO_THROW(await(f.session->waitForRenderState(100ms, {})));
}

TEST(PdfRenderSessionNavigationTest, SuccessBeforeTimeoutStopsTheTimer) {
    Fixture f = makeSession();
    f.page->loadDelayMs = 1;
    await(f.session->loadHTML("<p>x</p>", std::nullopt, {}));
    // A timer started after the navigation timeout's: once it fires, the timeout's time has come
    // and gone, and nothing stopped the page.
    bool past = false;
    // The page is the timer's context object, so the callback, which writes to a local variable,
    // cannot run after the page is destroyed.
    QTimer::singleShot(fastTimings().navigationTimeout + 1ms, Qt::PreciseTimer, f.page, [&] { past = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return past; }));
    EXPECT_EQ(f.page->stops, 0);
}

// The token is checked before the page is touched: a cancelled export must not even start a load.
TEST(PdfRenderSessionNavigationTest, CancelledBeforeLoadingLoadsNothing) {
    Fixture f = makeSession();
    CancellationToken token;
    token.cancel();
    EXPECT_THROW(await(f.session->loadHTML("<p>x</p>", std::nullopt, token)), CancellationError);
    EXPECT_EQ(f.page->loads, 0);
}

TEST(PdfRenderSessionNavigationTest, CancelledWhileLoadingStopsThePage) {
    PDFRenderSession::Timings timings = fastTimings();
    // Far longer than the test should take, so that only the cancellation can end the load. With
    // the fast 60 ms limit a slow machine might see the timeout first and get another error.
    timings.navigationTimeout = 10s;
    Fixture f = makeSession(timings);
    f.page->loadEnd = FakePdfWebPage::LoadEnd::never;
    CancellationToken token;
    // The token is captured by value, and cancelling the copy must reach the session's token as
    // well. Cancelling 10 ms after the load begins makes sure that the load is really under way.
    f.page->onLoad = [token, page = f.page] { QTimer::singleShot(10, page, [token] { token.cancel(); }); };
    EXPECT_THROW(await(f.session->loadHTML("<p>x</p>", std::nullopt, token)), CancellationError);
    EXPECT_EQ(f.page->stops, 1);
    // A success that arrives after the cancellation must find nothing left to complete. Nothing is
    // compared afterwards; getting through these two lines is the check.
    f.page->finishLoad(true);
    QCoreApplication::processEvents();
}

TEST(PdfRenderSessionRenderStateTest, OutcomeOfTheReportedState) {
    const struct {
        const char *name;
        // Gets the number of the poll, counted from 0, and returns what the page answers. With
        // poll < 3 the first three polls get no value and the fourth gets the ready state.
        std::function<QVariant(int)> states;
        std::optional<PDFExportError> error; // none: success
    } cases[] = {
        {"ready", [](int) { return state(R"({"status":"ready","errors":[]})"); }, std::nullopt},
        {"ready with two errors", [](int) { return state(R"({"status":"ready","errors":["mermaid","mathjax"]})"); },
         PDFExportError::asyncContentFailed({"mermaid", "mathjax"})},
        {"failed without errors", [](int) { return state(R"({"status":"failed","errors":[]})"); },
         PDFExportError::asyncContentFailed({"unexpected"})},
        {"failed with errors", [](int) { return state(R"({"status":"failed","errors":["x"]})"); },
         PDFExportError::asyncContentFailed({"x"})},
        {"broken local image", [](int) { return state(R"({"status":"failed","errors":["x","local images"]})"); },
         PDFExportError::asyncContentFailed({"x", "local images"})},
        {"missing state object", [](int) { return state("null"); }, PDFExportError::renderTimedOut()},
        {"still loading", [](int) { return state(R"({"status":"loading","errors":[]})"); },
         PDFExportError::renderTimedOut()},
        {"status compared exactly", [](int) { return state(R"({"status":"Ready","errors":[]})"); },
         PDFExportError::renderTimedOut()},
        {"no value", [](int) { return QVariant(); }, PDFExportError::renderTimedOut()},
        {"not a string", [](int) { return QVariant(42); }, PDFExportError::renderTimedOut()},
        {"ready after fonts and images loaded",
         [](int poll) { return poll < 3 ? QVariant() : state(R"({"status":"ready","errors":[]})"); }, std::nullopt},
        {"ready after pending",
         [](int poll) {
             // A null state and a pending one both mean that the session should keep asking. Only
             // ready and failed end the wait, and ready does so with an error when the list of
             // errors is not empty.
             return poll == 0   ? state("null")
                    : poll == 1 ? state(R"({"status":"pending","errors":[]})")
                                : state(R"({"status":"ready","errors":[]})");
         },
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = makeSession();
        f.page->renderState = c.states;
        await(f.session->loadHTML("<p>x</p>", std::nullopt, {}));
        if (c.error)
            EXPECT_EQ(expectExportError([&] { await(f.session->waitForRenderState(80ms, {})); }), *c.error);
        else
            EXPECT_NO_THROW(await(f.session->waitForRenderState(80ms, {})));
    }
}

// A state that is present but malformed ends the wait with a decoding error, where a missing state
// goes on to the timeout. An absent key gives the text about missing data; a wrong type or text
// that is no JSON gives the one about the format.
TEST(PdfRenderSessionRenderStateTest, UndecodableStateFailsWithTheDecodingText) {
    const struct {
        const char *json;
        const char *text;
    } cases[] = {
        {R"({"status":"ready"})", "The data couldn’t be read because it is missing."},
        {R"({"errors":[]})", "The data couldn’t be read because it is missing."},
        {R"({"status":"ready","errors":"none"})", "The data couldn’t be read because it isn’t in the correct format."},
        {R"({"status":1,"errors":[]})", "The data couldn’t be read because it isn’t in the correct format."},
        {R"({"status":"ready","errors":[1]})", "The data couldn’t be read because it isn’t in the correct format."},
        {"not json", "The data couldn’t be read because it isn’t in the correct format."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        Fixture f = makeSession();
        f.page->renderState = [&](int) { return state(c.json); };
        await(f.session->loadHTML("<p>x</p>", std::nullopt, {}));
        try {
            // An export error thrown here, such as a timeout, is not caught below and fails the
            // test, so polling on past broken JSON would be noticed.
            await(f.session->waitForRenderState(80ms, {}));
            ADD_FAILURE() << "no error";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.errorDescription(), QString::fromUtf8(c.text));
        }
    }
}

TEST(PdfRenderSessionRenderStateTest, PollsAtTheIntervalUntilTheDeadline) {
    PDFRenderSession::Timings timings = fastTimings();
    timings.pollInterval = 20ms;
    Fixture f = makeSession(timings);
    // A null state never ends the wait, so the deadline does, and the fake records the time of
    // each poll until then.
    f.page->renderState = [](int) { return state("null"); };
    await(f.session->loadHTML("<p>x</p>", std::nullopt, {}));
    EXPECT_THROW(await(f.session->waitForRenderState(150ms, {})), PDFExportError);
    // One poll at once, then one per interval until the deadline: the interval's timer never
    // fires early, so a wait of 150 ms holds at most 150 / 20 + 1 polls, and polls that do not
    // wait for the interval run far past that.
    const qsizetype polls = f.page->renderStatePollTimes.size();
    // The lower bound is loose because a busy machine may run fewer polls than the eight that fit;
    // it only shows that the session asks again at all.
    EXPECT_GE(polls, 2);
    EXPECT_LE(polls, 150 / 20 + 1);
}

// The script's answer never comes, so a deadline looked at only between polls would never be
// reached. The limit has to end a poll that is still open.
TEST(PdfRenderSessionRenderStateTest, PageThatNeverAnswersTimesOut) {
    Fixture f = makeSession();
    f.page->answerRenderState = false;
    await(f.session->loadHTML("<p>x</p>", std::nullopt, {}));
    EXPECT_EQ(expectExportError([&] { await(f.session->waitForRenderState(50ms, {})); }),
              PDFExportError::renderTimedOut());
}

TEST(PdfRenderSessionRenderStateTest, CancellationEndsTheWait) {
    // The two rounds cancel at different points. With answers, the third poll cancels and the
    // session notices in the pause that follows. Without answers there is no third poll, so the
    // hook is replaced by one that cancels on the first.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "during the sleep" : "during an unanswered poll");
        Fixture f = makeSession();
        f.page->answerRenderState = answer;
        f.page->renderState = [](int) { return state(R"({"status":"loading","errors":[]})"); };
        CancellationToken token;
        f.page->onRenderStatePoll = [token](int poll) {
            if (poll == 2)
                token.cancel();
        };
        if (!answer)
            f.page->onRenderStatePoll = [token](int) { token.cancel(); };
        await(f.session->loadHTML("<p>x</p>", std::nullopt, {}));
        EXPECT_THROW(await(f.session->waitForRenderState(10s, token)), CancellationError);
    }
}

TEST(PdfRenderSessionRenderStateTest, RendererCrashFailsThePendingPoll) {
    Fixture f = makeSession();
    f.page->answerRenderState = false;
    // The crash comes 5 ms after the poll has begun, while its answer is outstanding. The 10 s
    // limit below means that only the crash can end the wait in time.
    f.page->onRenderStatePoll = [page = f.page](int) { QTimer::singleShot(5, page, [page] { page->crashRenderer(); }); };
    await(f.session->loadHTML("<p>x</p>", std::nullopt, {}));
    EXPECT_EQ(expectExportError([&] { await(f.session->waitForRenderState(10s, {})); }),
              PDFExportError::navigationFailed());
    // Whatever comes next fails at once instead of waiting for a dead page.
    EXPECT_EQ(expectExportError([&] { await(f.session->contentSize()); }), PDFExportError::navigationFailed());
}

// Both numbers must be present, numeric and above zero; a fraction is kept as it is. Anything else
// is reported as invalidPDF, because the height and width are divided and cut into pages later and
// a zero would make no sense there.
TEST(PdfRenderSessionMeasureTest, ContentSize) {
    const struct {
        QVariant answer;
        std::optional<std::pair<double, double>> size; // none: invalidPDF
    } cases[] = {
        {R"({"width":595,"height":2000})", std::pair(595.0, 2000.0)},
        {R"({"width":1045.5,"height":1})", std::pair(1045.5, 1.0)},
        {R"({"width":595,"height":0})", std::nullopt},
        {R"({"width":0,"height":10})", std::nullopt},
        {R"({"width":595,"height":-3})", std::nullopt},
        {R"({"width":595})", std::nullopt},
        {R"({"width":"595","height":10})", std::nullopt},
        {"[595,10]", std::nullopt},
        {"garbage", std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant(10), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toString().toStdString());
        Fixture f = makeSession();
        f.page->contentSize = c.answer;
        if (c.size) {
            const PDFRenderSession::ContentSize size = await(f.session->contentSize());
            EXPECT_EQ(size.width, c.size->first);
            EXPECT_EQ(size.height, c.size->second);
        } else {
            EXPECT_EQ(expectExportError([&] { await(f.session->contentSize()); }), PDFExportError::invalidPDF());
        }
    }
}

// Unusable breakpoints give an empty list and no error, since a document can be paginated without
// them at the page limits. One wrong element discards the whole list: [1, "2"] yields nothing, not
// 1. Sorting and removing duplicates are left to the pagination.
TEST(PdfRenderSessionMeasureTest, BreakpointsKeepOrderAndDuplicates) {
    const struct {
        QVariant answer;
        QList<double> expected;
    } cases[] = {
        {"[120, 40.25, 40.25, 900]", {120, 40.25, 40.25, 900}},
        {"[]", {}},
        {R"([1, "2"])", {}},
        {R"({"a":1})", {}},
        {"garbage", {}},
        {QVariant(), {}},
        {QVariant(3), {}},
    };
    for (const auto &c : cases) {
        Fixture f = makeSession();
        f.page->breakpoints = c.answer;
        EXPECT_EQ(await(f.session->paginationBreakpoints()), c.expected) << c.answer.toString().toStdString();
    }
}
