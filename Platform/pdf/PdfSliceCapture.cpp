#include "pdf/PdfSliceCapture.h"

#include "pdf/PdfCaptureError.h"
#include "pdf/PdfOffscreenView.h"
#include "pdf/PdfSliceCutter.h"

namespace Platform {

PdfSliceCapture::PdfSliceCapture(PdfOffscreenView *view, TallPagePrint::Options options)
    : m_state(std::make_shared<State>(State{view, options, nullptr})) {}

PdfSliceCapture::~PdfSliceCapture() = default;

QCoro::Task<QByteArray> PdfSliceCapture::capture(double top, double bottom, double captureWidth,
                                                 double contentHeight) {
    // Held by the coroutine: a render that gave up on a print (its deadline passed) may release
    // this object before the print returns.
    const std::shared_ptr<State> state = m_state;
    if (!state->cutter || captureWidth > state->cutter->captureWidth() ||
        contentHeight > state->cutter->contentHeight()) {
        if (!state->view)
            throw PdfCaptureError(PdfCaptureError::Kind::printFailed, QStringLiteral("the page went away"));
        // A named task: g++ 12 mishandles temporaries inside co_await expressions.
        QCoro::Task<PdfTallPage> printing = TallPagePrint::print(*state->view, captureWidth, contentHeight, state->options);
        PdfTallPage page = co_await printing;
        state->cutter = std::make_shared<PdfSliceCutter>(page);
    }
    co_return state->cutter->cut(top, bottom);
}

} // namespace Platform
