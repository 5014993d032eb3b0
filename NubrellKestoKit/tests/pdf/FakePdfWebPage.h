#pragma once

#include "pdf/IPdfWebPage.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariant>

#include "foundation/OneShotCompletion.h"

#include <functional>
#include <variant>

// A scripted stand-in for the off-screen page: how its load ends, what each script answers,
// and what it captured. Answers arrive on a later turn of the event loop, as the engine's do.
class FakePdfWebPage : public IPdfWebPage {
    Q_OBJECT

public:
    enum class LoadEnd { succeed, fail, never, terminate };

    LoadEnd loadEnd = LoadEnd::succeed;
    int loadDelayMs = 0;
    // Called with the poll's number (from 0); an invalid QVariant is "no value".
    std::function<QVariant(int poll)> renderState = [](int) {
        return QVariant(QStringLiteral(R"({"status":"ready","errors":[]})"));
    };
    bool answerRenderState = true;
    // False: the measurement and break-point scripts never answer, or the capture never ends
    // (a page whose print hangs); the capture ends when the page is destroyed.
    bool answerMeasurement = true;
    bool answerCapture = true;
    // False: the inner break-point script never answers.
    bool answerInnerBreakpoints = true;
    QVariant contentSize = QStringLiteral(R"({"width":595,"height":2000})");
    QVariant breakpoints = QStringLiteral("[]");
    std::function<QByteArray(double top, double bottom, double width)> capture;
    // Hooks that let a test act at a precise point (cancel a token, crash the renderer).
    std::function<void()> onLoad;
    std::function<void(int poll)> onRenderStatePoll;
    std::function<void(int index)> onCapture;

    int loads = 0;
    int stops = 0;
    QString loadedHTML;
    std::optional<QUrl> loadedBaseURL;
    QList<qint64> renderStatePollTimes;
    struct Capture {
        double top, bottom, width, contentHeight;
    };
    QList<Capture> captures;

    void load(const QString &html, const std::optional<QUrl> &baseURL) override;
    void stop() override;
    void evaluate(const QString &script, EvaluationCallback done) override;
    QCoro::Task<QByteArray> captureSlice(double top, double bottom, double captureWidth, double contentHeight) override;

    ~FakePdfWebPage() override;

    void crashRenderer() { emit renderProcessTerminated(); }
    void finishLoad(bool ok) { emit loadFinished(ok); }

private:
    QElapsedTimer m_clock;
    OneShotCompletion<std::monostate> m_pageGone;
};
