#include "pdf/PDFRenderSession.h"

#include "DecodingError.h"
#include "foundation/CancellationError.h"
#include "foundation/EmbeddedText.h"
#include "pdf/PDFExportError.h"
#include "pdf/PDFPageLayout.h"
#include "web/PageDom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace {

// The scripts reach the DOM through PageDom's references: the document's elements cannot shadow
// them (an <img name="documentElement"> would otherwise measure an image and print a blank page).
QString withDom(const QString &body) {
    return QStringLiteral("(() => {\n") + Platform::PageDom::prelude() + body + QStringLiteral("\n})()");
}

// The page scripts are resources of this library, pdf/scripts/*.js.
QString script(const char *name) {
    return Platform::EmbeddedText::read(QStringLiteral(":/NubrellKestoKit/pdf/scripts/") + QLatin1String(name));
}

// Missing state → "null"; a state that is not ready reaches the session as the page set it.
// Images served by the page scheme count as local: a broken relative image must fail the render,
// and the error names each broken image by its source as written.
const QString &renderStateText() {
    static const QString text = withDom(script("render-state.js"));
    return text;
}

// The page's ground: the body's background, else the root's; the sheet takes it to its edges.
const QString &groundText() {
    static const QString text = withDom(script("ground.js"));
    return text;
}

const QString &contentSizeText() {
    static const QString text = withDom(script("content-size.js"));
    return text;
}

// Block tops and table rows first, then the top of every code line: text ranges give line
// boundaries inside highlighted code without touching the page. A code line that wraps on paper
// gives its first row here; its later rows are inner line breakpoints.
// Display formulas draw beyond their boxes (a bracket's tips stand out of the SVG's box): the
// vertical extent of each formula's ink, in page offsets, from its drawing's bounding box.
// A heading keeps with what follows it: the top of the block right after a heading is no break
// point, so a page never ends on a heading while an earlier break point will do.
const QString &breakpointsText() {
    static const QString text = withDom(script("formula-ink.js") + script("breakpoints.js"));
    return text;
}

// Settles the completion with the task's outcome; the completion's first settler wins.
QCoro::Task<void> settleWith(QCoro::Task<QByteArray> work, OneShotCompletion<QByteArray> result) {
    // Every outcome has to end in the completion: the awaiting code watches only that, so an
    // exception left in this task would not reach it.
    try {
        QByteArray value = co_await work;
        result.resolve(std::move(value));
    } catch (...) {
        result.fail(std::current_exception());
    }
}

// Inner breakpoints: the tops of nested blocks and of every line box of text (each text
// fragment's box reduced to its line height, as the line is laid out) and of images. A candidate
// that lies inside any line or image (a column beside it, a taller inline box on its line) is
// dropped, so a cut never goes through a line. (The root's own querySelectorAll is taken from
// the prototype: a form's named controls shadow its methods.)
const QString &innerBreakpointsText() {
    static const QString text = withDom(script("formula-ink.js") + script("inner-breakpoints.js"));
    return text;
}

DecodingError missingValue(const QString &detail) { return DecodingError::missing(detail); }

// Accepts an object such as {"status":"ready","errors":[]}; both members are required, even when
// there are no errors. A malformed state throws, which ends waitForRenderState at once instead of
// leading to another poll.
PDFRenderSession::RenderState decodeRenderState(const QString &text) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw DecodingError(QStringLiteral("render state is not a JSON object"));
    const QJsonObject object = document.object();
    if (!object.contains(QStringLiteral("status")))
        throw missingValue(QStringLiteral("render state without status"));
    if (!object.contains(QStringLiteral("errors")))
        throw missingValue(QStringLiteral("render state without errors"));
    const QJsonValue status = object.value(QStringLiteral("status"));
    const QJsonValue errors = object.value(QStringLiteral("errors"));
    if (!status.isString() || !errors.isArray())
        throw DecodingError(QStringLiteral("render state members of the wrong type"));
    PDFRenderSession::RenderState state;
    state.status = status.toString();
    // One entry that is not a string rejects the whole state, so the error list is never silently
    // shortened.
    for (const QJsonValue &error : errors.toArray()) {
        if (!error.isString())
            throw DecodingError(QStringLiteral("render state error that is not a string"));
        state.errors.append(error.toString());
    }
    return state;
}

} // namespace

PDFRenderSession::PDFRenderSession(PDFExportPreset preset, std::unique_ptr<IPdfWebPage> page)
    : PDFRenderSession(preset, std::move(page), Timings{}) {}

// Connects everything that can end a navigation: the timeout, the cancellation poll, the page's
// own result and the loss of the renderer. All of them go through finishNavigation, which lets
// only the first one count.
PDFRenderSession::PDFRenderSession(PDFExportPreset preset, std::unique_ptr<IPdfWebPage> page, Timings timings)
    : m_preset(preset), m_timings(timings), m_page(std::move(page)), m_navigationTimeout(new QTimer(this)),
      m_navigationCancelPoll(new QTimer(this)) {
    m_navigationTimeout->setSingleShot(true);
    m_navigationTimeout->setTimerType(Qt::PreciseTimer);
    connect(m_navigationTimeout, &QTimer::timeout, this, [this] {
        if (!m_navigation)
            return;
        // The navigation is settled before the page is stopped. If stopping makes the page report
        // a failed load, that report finds no navigation left and cannot replace renderTimedOut
        // with navigationFailed.
        finishNavigation(std::make_exception_ptr(PDFExportError::renderTimedOut()));
        m_page->stop();
    });
    m_navigationCancelPoll->setTimerType(Qt::PreciseTimer);
    connect(m_navigationCancelPoll, &QTimer::timeout, this, [this] {
        if (!m_navigation || !m_navigationToken.isCancelled())
            return;
        // Same order as for the timeout, so the caller sees the cancellation and not a failed
        // load.
        finishNavigation(std::make_exception_ptr(CancellationError()));
        m_page->stop();
    });
    connect(m_page.get(), &IPdfWebPage::loadFinished, this, [this](bool ok) {
        finishNavigation(ok ? std::exception_ptr() : std::make_exception_ptr(PDFExportError::navigationFailed()));
    });
    connect(m_page.get(), &IPdfWebPage::renderProcessTerminated, this,
            &PDFRenderSession::onRenderProcessTerminated);
}

// The timers are children of this object and would be deleted only by the QObject destructor,
// after the members, so they are stopped by hand here.
PDFRenderSession::~PDFRenderSession() {
    // The page goes first, while the timers that refer to it can no longer fire.
    m_navigationTimeout->stop();
    m_navigationCancelPoll->stop();
    m_page.reset();
}

// The page margin is 0 because the margins of the paper come from the content rectangle during
// composition; a margin here as well would be added to them.
QString PDFRenderSession::printStyleSheet(PDFExportPreset::Paper paper) {
    const QString keyword = paper == PDFExportPreset::Paper::a4 ? QStringLiteral("A4") : QStringLiteral("letter");
    // Code lines wrap on paper, which cannot scroll: every character stays on the page, and the
    // source's own line breaks stay where they are. Outside the print rules, since the page is
    // measured and printed with its screen rules.
    return QStringLiteral("@page { size: ") + keyword +
           QStringLiteral("; margin: 0; }\n@media print {\n  html, body { background: white !important; }\n"
                          "  .markdown-body { max-width: none; padding: 0; }\n}\n"
                          ".markdown-body pre, .markdown-body pre code { white-space: pre-wrap !important; "
                          "overflow-wrap: anywhere !important; }");
}

QString PDFRenderSession::insertPrintStyleSheet(const QString &html, PDFExportPreset::Paper paper) {
    QString result = html;
    // The rules go to the end of each style element, where they win over earlier rules of equal
    // weight. The match is case-sensitive, so "</STYLE>" is left alone. The replacement contains
    // "</style>" itself, but replace() does not search text it has just inserted. loadHTML passes
    // its HTML on as it is, so this has to happen before loading.
    result.replace(QStringLiteral("</style>"),
                   QStringLiteral("\n") + printStyleSheet(paper) + QStringLiteral("\n</style>"), Qt::CaseSensitive);
    return result;
}

const QString &PDFRenderSession::renderStateScript() { return renderStateText(); }
const QString &PDFRenderSession::contentSizeScript() { return contentSizeText(); }
const QString &PDFRenderSession::breakpointScript() { return breakpointsText(); }
const QString &PDFRenderSession::innerBreakpointScript() { return innerBreakpointsText(); }

QCoro::Task<void> PDFRenderSession::loadHTML(QString html, std::optional<QUrl> baseURL, CancellationToken token) {
    // Checked before the session is marked as loaded, so a token that is already cancelled leaves
    // no timer running and no navigation open.
    token.checkCancelled();
    Q_ASSERT(!m_loadStarted);
    m_loadStarted = true;
    OneShotCompletion<std::monostate> navigation;
    // The member and the local completion share one state: finishNavigation settles it through the
    // member while this coroutine waits on the local one.
    m_navigation = navigation;
    m_navigationToken = token;
    // Both timers start before the load. If the page finished within load() itself,
    // finishNavigation would stop them; started afterwards, they would run on with no navigation
    // to end.
    m_navigationTimeout->start(m_timings.navigationTimeout);
    m_navigationCancelPoll->start(m_timings.pollInterval);
    // The signal for a lost renderer has already passed in this case and will not come again, so
    // the wait would last until the timeout. Going through finishNavigation also stops the two
    // timers just started.
    if (m_rendererGone)
        finishNavigation(std::make_exception_ptr(PDFExportError::navigationFailed()));
    else
        m_page->load(html, baseURL);
    co_await navigation;
}

// Single exit for a navigation; a null error means success. Calls after the first return at once,
// which makes late signals and timer ticks harmless.
void PDFRenderSession::finishNavigation(std::exception_ptr error) {
    if (!m_navigation)
        return;
    // The completion is taken out and the member cleared before settling, so code that runs as a
    // result already sees the navigation as over.
    OneShotCompletion<std::monostate> navigation = std::move(*m_navigation);
    m_navigation.reset();
    m_navigationTimeout->stop();
    m_navigationCancelPoll->stop();
    if (error)
        navigation.fail(error);
    else
        navigation.resolve({});
}

void PDFRenderSession::onRenderProcessTerminated() {
    // Set before anything is failed: a coroutine resumed by the failures below that starts another
    // step then gets navigationFailed straight away instead of waiting for a page that cannot
    // answer.
    m_rendererGone = true;
    finishNavigation(std::make_exception_ptr(PDFExportError::navigationFailed()));
    // The list is swapped for an empty one first, so nothing triggered by a failing evaluation can
    // change the vector being walked. Entries that have already settled keep their outcome.
    for (OneShotCompletion<QVariant> &evaluation : std::exchange(m_pendingEvaluations, {}))
        evaluation.fail(PDFExportError::navigationFailed());
}

QCoro::Task<void> PDFRenderSession::waitForRenderState(std::chrono::milliseconds timeout, CancellationToken token) {
    // Monotonic: a clock change must not stretch or cut the wait.
    const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    // The deadline covers the whole wait, not a single poll, and is handed to each poll so that a
    // hanging script cannot outlast it. A timeout of 0 throws without polling.
    while (!deadline.hasExpired()) {
        QCoro::Task<std::optional<RenderState>> polling = pollRenderState(deadline, token);
        const std::optional<RenderState> state = co_await polling;
        if (state) {
            // A page that is ready but lists errors counts as failed, since part of its content
            // would be missing from the PDF.
            if (state->status == QLatin1String("ready")) {
                if (state->errors.isEmpty())
                    co_return;
                throw PDFExportError::asyncContentFailed(state->errors);
            }
            // "unexpected" stands in for an empty list, so the error names at least one cause. Any
            // status other than "ready" and "failed" means the page is still working, and polling
            // goes on.
            if (state->status == QLatin1String("failed"))
                throw PDFExportError::asyncContentFailed(state->errors.isEmpty() ? QStringList{QStringLiteral("unexpected")}
                                                                                 : state->errors);
        }
        // sleep() does not look at the token, so it is checked on both sides of the pause; a
        // cancellation during the pause is noticed when it ends, after about 50 ms with the
        // default timings.
        token.checkCancelled();
        QCoro::Task<void> sleeping = sleep(m_timings.pollInterval);
        co_await sleeping;
        token.checkCancelled();
    }
    throw PDFExportError::renderTimedOut();
}

QCoro::Task<std::optional<PDFRenderSession::RenderState>> PDFRenderSession::renderState() {
    QCoro::Task<std::optional<RenderState>> polling = pollRenderState(std::nullopt, std::nullopt);
    std::optional<RenderState> state = co_await polling;
    co_return state;
}

QCoro::Task<std::optional<PDFRenderSession::RenderState>>
PDFRenderSession::pollRenderState(std::optional<QDeadlineTimer> deadline, std::optional<CancellationToken> token) {
    QCoro::Task<QVariant> evaluation = evaluate(renderStateText(), deadline, token);
    const QVariant value = co_await evaluation;
    if (value.typeId() != QMetaType::QString)
        co_return std::nullopt;
    const QString text = value.toString();
    if (text == QLatin1String("null"))
        co_return std::nullopt;
    co_return decodeRenderState(text);
}

QCoro::Task<PDFRenderSession::ContentSize> PDFRenderSession::contentSize() {
    QCoro::Task<QVariant> evaluation = evaluate(contentSizeText(), stepDeadline(), m_stepToken);
    const QVariant value = co_await evaluation;
    if (value.typeId() != QMetaType::QString)
        throw PDFExportError::invalidPDF();
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue width = object.value(QStringLiteral("width"));
    const QJsonValue height = object.value(QStringLiteral("height"));
    if (!document.isObject() || !width.isDouble() || !height.isDouble())
        throw PDFExportError::invalidPDF();
    const ContentSize size{width.toDouble(), height.toDouble()};
    if (!(size.width > 0) || !(size.height > 0))
        throw PDFExportError::invalidPDF();
    m_contentSize = size;
    co_return size;
}

QCoro::Task<QList<double>> PDFRenderSession::paginationBreakpoints() {
    QCoro::Task<QVariant> evaluation = evaluate(breakpointsText(), stepDeadline(), m_stepToken);
    const QVariant value = co_await evaluation;
    if (value.typeId() != QMetaType::QString)
        co_return QList<double>{};
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!document.isArray())
        co_return QList<double>{};
    QList<double> offsets;
    const QJsonArray array = document.array();
    offsets.reserve(array.size());
    for (const QJsonValue &offset : array) {
        if (!offset.isDouble())
            co_return QList<double>{};
        offsets.append(offset.toDouble());
    }
    co_return offsets;
}

QCoro::Task<PDFInnerBreakpoints> PDFRenderSession::innerBreakpoints() {
    QCoro::Task<QVariant> evaluation = evaluate(innerBreakpointsText(), stepDeadline(), m_stepToken);
    const QVariant value = co_await evaluation;
    PDFInnerBreakpoints inner;
    if (value.typeId() != QMetaType::QString)
        co_return inner;
    const QJsonObject object = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    const auto offsets = [&object](const char *key) {
        QList<double> list;
        for (const QJsonValue &offset : object.value(QLatin1String(key)).toArray()) {
            if (!offset.isDouble())
                return QList<double>{};
            list.append(offset.toDouble());
        }
        return list;
    };
    inner.blocks = offsets("blocks");
    inner.lines = offsets("lines");
    co_return inner;
}

QCoro::Task<QByteArray> PDFRenderSession::captureSlice(PDFSlice slice, double captureWidth) {
    if (!m_contentSize) {
        QCoro::Task<ContentSize> measuring = contentSize();
        co_await measuring;
    }
    if (m_rendererGone)
        throw PDFExportError::navigationFailed();
    // The capture runs on by itself; whichever comes first, its end or the deadline, settles.
    OneShotCompletion<QByteArray> result;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, &deadline, [result]() mutable { result.fail(PDFExportError::renderTimedOut()); });
    deadline.start(m_timings.stepTimeout);
    // A print cannot be stopped from outside: cancellation ends the wait, and the session's end
    // takes the page with it.
    QTimer cancelPoll;
    if (m_stepToken) {
        cancelPoll.setTimerType(Qt::PreciseTimer);
        connect(&cancelPoll, &QTimer::timeout, &cancelPoll, [result, token = *m_stepToken]() mutable {
            if (token.isCancelled())
                result.fail(CancellationError());
        });
        cancelPoll.start(m_timings.pollInterval);
    }
    QCoro::Task<QByteArray> capturing =
        m_page->captureSlice(slice.top, slice.bottom, captureWidth, m_contentSize->height);
    QCoro::Task<void> settling = settleWith(std::move(capturing), result);
    QByteArray pdf = co_await result;
    co_return pdf;
}

QCoro::Task<QByteArray> PDFRenderSession::makePaginatedPDF(CancellationToken token) {
    token.checkCancelled();
    // Every step of the pagination ends its wait on this token.
    m_stepToken = token;
    QCoro::Task<ContentSize> measuring = contentSize();
    const ContentSize size = co_await measuring;
    const QRectF paperRect = PDFPageLayout::paperRect(m_preset);
    const QRectF contentRect = PDFPageLayout::contentRect(m_preset);
    // The view is as wide as the paper; its integer widget width would shift every cut.
    const double viewWidth = paperRect.width();
    QCoro::Task<QList<double>> collecting = paginationBreakpoints();
    const QList<double> breakpoints = co_await collecting;
    QCoro::Task<PDFInnerBreakpoints> collectingInner = innerBreakpoints();
    const PDFInnerBreakpoints inner = co_await collectingInner;
    QCoro::Task<QVariant> grounding = evaluate(groundText());
    const QVariant grounds = co_await grounding;
    QColor ground;
    for (const QJsonValue &colour : QJsonDocument::fromJson(grounds.toString().toUtf8()).array()) {
        if ((ground = PDFPageLayout::groundColour(colour.toString())).isValid())
            break;
    }
    const double captureWidth = std::max(viewWidth, size.width);
    const double pageHeight = PDFPageLayout::pageHeight(contentRect, captureWidth);
    const std::vector<PDFSlice> slices = PDFPageLayout::paginate(breakpoints, size.height, pageHeight, inner);
    QList<QByteArray> pages;
    pages.reserve(qsizetype(slices.size()));
    for (const PDFSlice &slice : slices) {
        token.checkCancelled();
        QCoro::Task<QByteArray> capturing = captureSlice(slice, captureWidth);
        pages.append(co_await capturing);
    }
    token.checkCancelled();
    co_return PDFPageLayout::composePDF(pages, paperRect, contentRect, ground);
}

QDeadlineTimer PDFRenderSession::stepDeadline() const { return QDeadlineTimer(m_timings.stepTimeout, Qt::PreciseTimer); }

// Up to four events compete to settle the result: the script's answer, the deadline, the cancelled
// token and the loss of the renderer. The first wins and the rest have no effect.
QCoro::Task<QVariant> PDFRenderSession::evaluate(QString script, std::optional<QDeadlineTimer> deadline,
                                                 std::optional<CancellationToken> token) {
    if (m_rendererGone)
        throw PDFExportError::navigationFailed();
    // Settled evaluations are cleared out here, when the next one starts, so the list does not
    // grow with each poll of a long wait.
    std::erase_if(m_pendingEvaluations, [](const OneShotCompletion<QVariant> &e) { return e.isSettled(); });
    OneShotCompletion<QVariant> result;
    // A copy sharing the same state is registered so that onRenderProcessTerminated can fail this
    // wait.
    m_pendingEvaluations.push_back(result);

    // A page whose scripts hang never answers: the deadline and the token still end the wait.
    QTimer deadlineTimer;
    if (deadline) {
        deadlineTimer.setSingleShot(true);
        deadlineTimer.setTimerType(Qt::PreciseTimer);
        connect(&deadlineTimer, &QTimer::timeout, [result]() mutable { result.fail(PDFExportError::renderTimedOut()); });
        // The timer gets what is left of the caller's deadline, not a fresh period: a poll started
        // 14 s into a wait of 15 s has 1 s. A deadline that has just passed gives 0, and the timer
        // fires as soon as the event loop runs.
        deadlineTimer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline->remainingTime())));
    }
    // The token is read at each poll interval, so a cancellation ends the wait within about one
    // interval. Later ticks do nothing, as the result is settled by then.
    QTimer cancelPoll;
    if (token) {
        cancelPoll.setTimerType(Qt::PreciseTimer);
        connect(&cancelPoll, &QTimer::timeout, [result, token = *token]() mutable {
            if (token.isCancelled())
                result.fail(CancellationError());
        });
        cancelPoll.start(m_timings.pollInterval);
    }
    // The callback owns a copy of the completion and refers to nothing in this frame, so an answer
    // that comes after a timeout or a cancellation can still be delivered without touching
    // destroyed locals.
    m_page->evaluate(script, [result](const QVariant &value) mutable { result.resolve(value); });
    QVariant value = co_await result;
    co_return value;
}

// Suspends only this coroutine while the event loop keeps running, which the page needs in order
// to load and render between polls. The timer lives in the frame until the wait is over.
QCoro::Task<void> PDFRenderSession::sleep(std::chrono::milliseconds duration) {
    OneShotCompletion<std::monostate> elapsed;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, [elapsed]() mutable { elapsed.resolve({}); });
    timer.start(duration);
    co_await elapsed;
}
