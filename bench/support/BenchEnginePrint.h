#pragma once

// The peer of the PDF benchmarks: a page loaded into the same kind of off-screen view through
// the page scheme, waited for until it reports ready, then printed by the engine onto A4 with
// 36 pt margins.
#include "PdfOffscreenView.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QPageLayout>
#include <QPageSize>

namespace Bench {

inline QCoro::Task<QByteArray> enginePrint(QString html) {
    Platform::PdfOffscreenView view(QSize(595, 842));
    auto loading = qCoro(&view, &Platform::PdfOffscreenView::loadFinished);
    view.loadPage(html, std::nullopt);
    co_await loading;
    for (;;) {
        QCoro::Task<QVariant> polling = view.evaluate(
            QStringLiteral("window.__nubrellRenderState && window.__nubrellRenderState.status"));
        const QVariant status = co_await polling;
        if (status.toString() == QLatin1String("ready"))
            break;
        QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(50));
        co_await pause;
    }
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                             QPageLayout::Point);
    QCoro::Task<QByteArray> printing = view.printToPdf(layout);
    QByteArray pdf = co_await printing;
    co_return pdf;
}

} // namespace Bench
