/*
 * Plays a page from settings a test makes: load, the render-state poll and capture each record the
 * call, run the test's hook and only then read the switches, so a hook can still change the
 * outcome of the call it sees. Load ends and script answers go out through timers, and a capture
 * told not to answer stays suspended until the page is destroyed.
 */
#include "FakePdfWebPage.h"

#include "pdf/PDFRenderSession.h"

#include <QTimer>

void FakePdfWebPage::load(const QString &html, const std::optional<QUrl> &baseURL) {
    ++loads;
    loadedHTML = html;
    loadedBaseURL = baseURL;
    m_clock.start();
    if (onLoad)
        onLoad();
    switch (loadEnd) {
    case LoadEnd::succeed:
        QTimer::singleShot(loadDelayMs, this, [this] { emit loadFinished(true); });
        break;
    case LoadEnd::fail:
        QTimer::singleShot(loadDelayMs, this, [this] { emit loadFinished(false); });
        break;
    case LoadEnd::terminate:
        QTimer::singleShot(loadDelayMs, this, [this] { emit renderProcessTerminated(); });
        break;
    case LoadEnd::never:
        break;
    }
}

// Wakes a capture still suspended, which then ends with empty bytes instead of never finishing.
FakePdfWebPage::~FakePdfWebPage() { m_pageGone.resolve({}); }

void FakePdfWebPage::stop() { ++stops; }

void FakePdfWebPage::evaluate(const QString &script, EvaluationCallback done) {
    QVariant answer;
    if (script == PDFRenderSession::renderStateScript()) {
        const int poll = int(renderStatePollTimes.size());
        renderStatePollTimes.append(m_clock.isValid() ? m_clock.elapsed() : 0);
        if (onRenderStatePoll)
            onRenderStatePoll(poll);
        if (!answerRenderState)
            return;
        answer = renderState(poll);
    } else if (script == PDFRenderSession::contentSizeScript()) {
        if (!answerMeasurement)
            return;
        answer = contentSize;
    } else if (script == PDFRenderSession::breakpointScript()) {
        if (!answerMeasurement)
            return;
        answer = breakpoints;
    } else if (script == PDFRenderSession::innerBreakpointScript()) {
        if (!answerInnerBreakpoints)
            return;
    }
    // The inner break-point script, when it may answer, and any unknown script get an invalid
    // QVariant. A page destroyed first drops the answer.
    QTimer::singleShot(0, this, [done, answer] { done(answer); });
}

QCoro::Task<QByteArray> FakePdfWebPage::captureSlice(double top, double bottom, double captureWidth, double contentHeight) {
    const int index = int(captures.size());
    captures.append(Capture{top, bottom, captureWidth, contentHeight});
    if (onCapture)
        onCapture(index);
    if (!answerCapture) {
        // Awaits a copy in the coroutine's own frame, since the wake-up comes while the page is
        // being destroyed.
        OneShotCompletion<std::monostate> gone = m_pageGone;
        co_await gone;
        co_return QByteArray();
    }
    co_return capture ? capture(top, bottom, captureWidth) : QByteArray();
}
