/*
 * Builds PDF bytes for the preview tests, and a render function whose outcome the test decides.
 * The page functions draw small documents in memory with a frame that tests can find by pixel,
 * while exportedPdf sends Markdown through the renderer and exporter and waits for the result. The
 * coroutine from closure records each request as a RenderCall and suspends; succeed or fail stores
 * the outcome and emits endedNow, which resumes it to return the bytes or throw.
 */
#include "PreviewFixtures.h"

#include "MarkdownRenderer.h"
#include "TestSupport.h"
#include "foundation/CorvaneError.h"
#include "pdf/PDFExporter.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace PreviewFixtures {

QByteArray pdfWithPages(const QList<QSizeF> &pageSizes) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch without margins one painter unit is one point, so page sizes serve
    // directly as coordinates.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(pageSizes.value(0), QPageSize::Point, {}, QPageSize::ExactMatch));
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pageSizes.size(); ++i) {
        if (i > 0) {
            // The writer starts the first page itself, and a new size applies from the next
            // newPage, so the size is set first.
            writer.setPageSize(QPageSize(pageSizes[i], QPageSize::Point, {}, QPageSize::ExactMatch));
            writer.newPage();
        }
        const QRectF page(QPointF(0, 0), pageSizes[i]);
        painter.setPen(QPen(Qt::darkGray, 4));
        painter.drawRect(page.adjusted(20, 20, -20, -20));
        QFont font = painter.font();
        font.setPixelSize(48);
        painter.setFont(font);
        painter.drawText(page, Qt::AlignCenter, QString::number(i + 1));
    }
    // Ending the painter finishes the PDF; bytes returned before that would be incomplete.
    painter.end();
    return bytes;
}

QByteArray pdfWithPages(int count, QSizeF size) { return pdfWithPages(QList<QSizeF>(count, size)); }

QByteArray pdfWithoutPages() {
    return QByteArrayLiteral("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                             "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
                             "trailer<</Root 1 0 R>>\n%%EOF\n");
}

QByteArray exportedPdf(const QString &markdown, PDFExportPreset preset) {
    PDFExporter exporter;
    const QString html = MarkdownRenderer::render(markdown, QStringLiteral("Fixture"), RenderCustomization::none(),
                                                  std::nullopt);
    return TestSupport::await(exporter.renderPDF(html, std::nullopt, preset));
}

void RenderCall::succeed(QByteArray bytes) {
    // The outcome is stored before the signal because the coroutine it resumes reads it.
    data = std::move(bytes);
    m_ended = true;
    emit endedNow();
}

void RenderCall::fail(QString message) {
    error = std::move(message);
    m_ended = true;
    emit endedNow();
}

CorvanePDFPreviewModel::Render ControlledRenderer::closure() {
    return [this](PDFExportPreset preset, CancellationToken token) -> QCoro::Task<QByteArray> {
        auto call = std::make_shared<RenderCall>(preset, token);
        calls.push_back(call);
        // Waiting on a call that has already ended could miss its signal and never resume.
        if (!call->ended()) {
            auto ending = qCoro(call.get(), &RenderCall::endedNow);
            co_await std::move(ending);
        }
        if (call->error)
            throw CorvaneError(*call->error);
        co_return *call->data;
    };
}

QList<PDFExportPreset> ControlledRenderer::presets() const {
    QList<PDFExportPreset> list;
    for (const auto &call : calls)
        list.append(call->preset);
    return list;
}

} // namespace PreviewFixtures
