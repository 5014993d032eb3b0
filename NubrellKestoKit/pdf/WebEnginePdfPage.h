#pragma once

#include "PDFExportPreset.h"
#include "pdf/IPdfWebPage.h"

#include <QSize>

#include <memory>

namespace Platform {
class PdfOffscreenView;
class PdfSliceCapture;
} // namespace Platform

// The off-screen page of a PDF render in Qt WebEngine: its own off-the-record profile, a view of
// the paper's size that is never shown and accepts only its first navigation, the page loaded
// through the "corvane-page" scheme (so relative images of the document's folder load), and
// slices cut from one tall print of the laid-out page.
class WebEnginePdfPage : public IPdfWebPage {
    Q_OBJECT

public:
    // The layout width in CSS pixels is the paper's whole points: 595 for A4, 612 for US Letter.
    static std::unique_ptr<WebEnginePdfPage> create(const PDFExportPreset &preset);
    explicit WebEnginePdfPage(QSize viewSize);
    ~WebEnginePdfPage() override;

    void load(const QString &html, const std::optional<QUrl> &baseURL) override;
    void stop() override;
    void evaluate(const QString &script, EvaluationCallback done) override;
    QCoro::Task<QByteArray> captureSlice(double top, double bottom, double captureWidth,
                                         double contentHeight) override;

    Platform::PdfOffscreenView *view() const { return m_view.get(); }

private:
    // Destroyed capture first, then the view (view, page, profile).
    std::unique_ptr<Platform::PdfOffscreenView> m_view;
    std::unique_ptr<Platform::PdfSliceCapture> m_capture;
};
