#pragma once

#include "CorvanePDFPreview/CorvanePDFPreviewModel.h"
#include "PDFExportPreset.h"
#include "foundation/CancellationToken.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace PreviewFixtures {

// A PDF with one page per size (points), each page filled with a grey frame and its number, made
// with QPdfWriter.
QByteArray pdfWithPages(const QList<QSizeF> &pageSizes);
QByteArray pdfWithPages(int count, QSizeF size = QSizeF(595, 842));
// A PDF document without any page.
QByteArray pdfWithoutPages();

// The document rendered from Markdown by the real exporter on the off-screen engine.
QByteArray exportedPdf(const QString &markdown, PDFExportPreset preset);

// One call of the render closure, held open until the test ends it.
class RenderCall : public QObject {
    Q_OBJECT
public:
    RenderCall(PDFExportPreset preset, CancellationToken token) : preset(preset), token(std::move(token)) {}
    void succeed(QByteArray data);
    void fail(QString message);
    bool ended() const { return m_ended; }

    const PDFExportPreset preset;
    const CancellationToken token;
    std::optional<QByteArray> data;
    std::optional<QString> error;

signals:
    void endedNow();

private:
    bool m_ended = false;
};

// A render closure whose calls wait until the test ends them, recorded in call order.
class ControlledRenderer {
public:
    CorvanePDFPreviewModel::Render closure();
    std::vector<std::shared_ptr<RenderCall>> calls;
    QList<PDFExportPreset> presets() const;
};

} // namespace PreviewFixtures
