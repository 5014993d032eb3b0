#pragma once

#include "PDFExportPreset.h"
#include "foundation/CancellationToken.h"
#include "foundation/OneShotCompletion.h"
#include "pdf/IPdfWebPage.h"
#include "pdf/PDFInnerBreakpoints.h"
#include "pdf/PDFSlice.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// One rendered page laid out off screen as wide as the paper: loaded once, waited for until its
// scripts report that rendering is done, measured, and captured slice by slice. Main thread only;
// one session per PDF, never reloaded. Cancellation is noticed at every wait and every check.
class PDFRenderSession : public QObject {
    Q_OBJECT

public:
    struct Timings {
        std::chrono::milliseconds navigationTimeout{15000};
        std::chrono::milliseconds renderStateTimeout{15000};
        std::chrono::milliseconds pollInterval{50};
        // Each later step: the measurement, the break points, and each slice's capture (the
        // print included). A page that cannot print would otherwise hang the render for good.
        std::chrono::milliseconds stepTimeout{15000};
    };

    // What the page reports in window.__nubrellRenderState.
    struct RenderState {
        QString status;
        QStringList errors;
    };

    // The laid-out document's full size in CSS pixels.
    struct ContentSize {
        double width = 0;
        double height = 0;
    };

    PDFRenderSession(PDFExportPreset preset, std::unique_ptr<IPdfWebPage> page);
    PDFRenderSession(PDFExportPreset preset, std::unique_ptr<IPdfWebPage> page, Timings timings);
    ~PDFRenderSession() override;

    const PDFExportPreset &preset() const { return m_preset; }
    const Timings &timings() const { return m_timings; }

    static QString printStyleSheet(PDFExportPreset::Paper paper);
    // Puts the print style sheet before every "</style>" of the page; a page without one is unchanged.
    static QString insertPrintStyleSheet(const QString &html, PDFExportPreset::Paper paper);

    static const QString &renderStateScript();
    static const QString &contentSizeScript();
    static const QString &breakpointScript();
    static const QString &innerBreakpointScript();

    // Returns when the page's navigation has finished. The first of completion, failure
    // (navigationFailed), the navigation timeout (renderTimedOut) and cancellation ends it;
    // timeout and cancellation also stop loading. A token cancelled at the start loads nothing.
    QCoro::Task<void> loadHTML(QString html, std::optional<QUrl> baseURL, CancellationToken token);
    // Polls the render state until it is done or the timeout has passed (renderTimedOut).
    QCoro::Task<void> waitForRenderState(std::chrono::milliseconds timeout, CancellationToken token);
    // One poll; absent while the page is not done.
    QCoro::Task<std::optional<RenderState>> renderState();
    // invalidPDF when the page cannot be measured or measures 0. Each of these four steps ends
    // with renderTimedOut when it takes longer than the step timeout, and, inside
    // makePaginatedPDF, with CancellationError as soon as its token is cancelled.
    QCoro::Task<ContentSize> contentSize();
    // Offsets at which a page may end, in document order; empty when the page gives none.
    QCoro::Task<QList<double>> paginationBreakpoints();
    // Where a page may end inside a block taller than the rest of the page; empty lists when the
    // page gives none.
    QCoro::Task<PDFInnerBreakpoints> innerBreakpoints();
    // Measures the page first when contentSize() has not.
    QCoro::Task<QByteArray> captureSlice(PDFSlice slice, double captureWidth);
    // Cuts the measured page into paper-sized pages and composes the document.
    QCoro::Task<QByteArray> makePaginatedPDF(CancellationToken token);

private:
    void finishNavigation(std::exception_ptr error);
    void onRenderProcessTerminated();
    QCoro::Task<std::optional<RenderState>> pollRenderState(std::optional<QDeadlineTimer> deadline,
                                                            std::optional<CancellationToken> token);
    // The script's value; fails with renderTimedOut at the deadline, with CancellationError when
    // the token is cancelled, and with navigationFailed when the renderer dies.
    QCoro::Task<QVariant> evaluate(QString script, std::optional<QDeadlineTimer> deadline = std::nullopt,
                                   std::optional<CancellationToken> token = std::nullopt);
    QCoro::Task<void> sleep(std::chrono::milliseconds duration);
    QDeadlineTimer stepDeadline() const;

    PDFExportPreset m_preset;
    Timings m_timings;
    std::unique_ptr<IPdfWebPage> m_page;
    bool m_loadStarted = false;
    bool m_rendererGone = false;
    std::optional<OneShotCompletion<std::monostate>> m_navigation;
    CancellationToken m_navigationToken;
    QTimer *m_navigationTimeout;
    QTimer *m_navigationCancelPoll;
    std::vector<OneShotCompletion<QVariant>> m_pendingEvaluations;
    // The last measurement: the capture prints the page at this height.
    std::optional<ContentSize> m_contentSize;
    // The token of the running pagination, for the waits of its steps.
    std::optional<CancellationToken> m_stepToken;
};
