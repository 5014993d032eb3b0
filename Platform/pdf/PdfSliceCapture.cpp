#include "PdfSliceCapture.h"

#include "PdfCaptureError.h"
#include "PdfOffscreenView.h"
#include "PdfSliceCutter.h"

namespace Platform {

PdfSliceCapture::PdfSliceCapture(PdfOffscreenView *view, TallPagePrint::Options options)
    : m_view(view), m_options(options) {}

PdfSliceCapture::~PdfSliceCapture() = default;

QCoro::Task<QByteArray> PdfSliceCapture::capture(double top, double bottom, double captureWidth,
                                                 double contentHeight) {
    if (!m_cutter || captureWidth > m_cutter->captureWidth() || contentHeight > m_cutter->contentHeight()) {
        if (!m_view)
            throw PdfCaptureError(PdfCaptureError::Kind::printFailed, QStringLiteral("the page went away"));
        // A named task: g++ 12 mishandles temporaries inside co_await expressions.
        QCoro::Task<PdfTallPage> printing = TallPagePrint::print(*m_view, captureWidth, contentHeight, m_options);
        PdfTallPage page = co_await printing;
        m_cutter = std::make_shared<PdfSliceCutter>(page);
    }
    co_return m_cutter->cut(top, bottom);
}

} // namespace Platform
